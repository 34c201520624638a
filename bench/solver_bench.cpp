// The computer opponent's speed (a plain driver; see README.md):
//   moves    time per computer move at each level, over whole games against
//            a Medium red and grouped by phase of the game
//   solve    rowdrop-solve's work per position by number of coins
//   rate     the solver's positions per second against a plain alpha-beta
//            without table or move ordering, on the same positions
// Usage: bench_solver [moves|solve|rate]... [LEVEL...] [--games N] [--red LEVEL] [--early]
// LEVEL names the levels "moves" measures (default all); --red the level red
// plays (default Medium); --early adds positions with 4 to 7 coins to
// "solve" (minutes each).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ai/computer_player.h"
#include "ai/opening_book.h"
#include "ai/solver.h"
#include "rules/position.h"

namespace {

using Clock = std::chrono::steady_clock;

double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Sample {
    double wall = 0, cpu = 0;
};

struct Stats {
    std::vector<Sample> samples;
    void add(double wall, double cpu) { samples.push_back({wall, cpu}); }
    // Median and worst of wall or processor time, in milliseconds.
    double median(bool cpu) const { return pick(cpu, 0.5); }
    double worst(bool cpu) const { return pick(cpu, 1.0); }
    double pick(bool cpu, double at) const {
        if (samples.empty()) return 0;
        std::vector<double> v;
        for (const Sample& s : samples) v.push_back(cpu ? s.cpu : s.wall);
        std::sort(v.begin(), v.end());
        return 1000 * v[std::min(v.size() - 1, static_cast<size_t>(at * static_cast<double>(v.size())))];
    }
};

void printStats(const char* what, const Stats& s) {
    printf("| %s | %zu | %.2f | %.2f | %.2f | %.2f |\n", what, s.samples.size(), s.median(false), s.worst(false),
           s.median(true), s.worst(true));
}

// Whole games: red plays redLevel (its own seed each game), blue the level
// under test with one Solver for all its games, as a game session keeps
// its Thinker's. Every blue move is timed and filed under its phase.
void benchMoves(int games, ComputerLevel redLevel, const std::vector<ComputerLevel>& levels) {
    printf("\n### Time per computer move (ms), %d games per level, red plays %s\n\n", games,
           computerLevelName(redLevel));
    printf("| level, phase (coins before the move) | moves | wall median | wall worst | cpu median | cpu worst |\n");
    printf("|---|---|---|---|---|---|\n");
    const char* phases[] = {"first reply (1)", "opening (3-9)", "middle (11-23)", "late (25-41)"};
    std::string summaries;
    for (ComputerLevel level : levels) {
        Solver blue, red;
        initSolver(&blue, ComputerTableBytes);
        initSolver(&red, ComputerTableBytes);
        Stats all, byPhase[4];
        int wins = 0, draws = 0, losses = 0, fromBook = 0, exact = 0, cut = 0, moves = 0;
        for (int g = 0; g < games; g++) {
            std::mt19937_64 seeds(static_cast<uint64_t>(g) * 7919 + level);
            Position p;
            int winner = 0;  // 1 red, 2 blue
            while (p.moves < BoardCells && !winner) {
                const bool blueMoves = p.moves % 2 == 1;
                ComputerMove m;
                if (blueMoves) {
                    SearchLimits limits;
                    limits.deadline = SolverClock::now() + computerThinkingTime(level);
                    const Clock::time_point start = Clock::now();
                    const double cpu0 = threadSeconds();
                    m = chooseComputerMove(&blue, p, level, seeds(), limits);
                    const double wall = since(start), cpu = threadSeconds() - cpu0;
                    all.add(wall, cpu);
                    const int phase = p.moves == 1 ? 0 : p.moves <= 9 ? 1 : p.moves <= 23 ? 2 : 3;
                    byPhase[phase].add(wall, cpu);
                    moves++;
                    fromBook += m.fromBook;
                    exact += m.scoreKind == ScoreExact;
                    cut += !m.finished;
                } else {
                    SearchLimits limits;
                    limits.deadline = SolverClock::now() + computerThinkingTime(redLevel);
                    m = chooseComputerMove(&red, p, redLevel, seeds(), limits);
                }
                if (isWinningColumn(p, m.column)) winner = blueMoves ? 2 : 1;
                playColumn(&p, m.column);
            }
            wins += winner == 2;
            losses += winner == 1;
            draws += winner == 0;
        }
        char label[64];
        snprintf(label, sizeof label, "**%s**, all moves", computerLevelName(level));
        printStats(label, all);
        for (int i = 0; i < 4; i++) {
            snprintf(label, sizeof label, "%s, %s", computerLevelName(level), phases[i]);
            printStats(label, byPhase[i]);
        }
        fflush(stdout);
        summaries += std::string(computerLevelName(level)) + " as blue: " + std::to_string(wins) + " won, " +
                     std::to_string(draws) + " drawn, " + std::to_string(losses) + " lost; " +
                     std::to_string(fromBook) + " of " + std::to_string(moves) + " moves from the book, " +
                     std::to_string(exact) + " with the exact score, " + std::to_string(cut) + " cut short by time\n";
    }
    printf("\n%s", summaries.c_str());
}

// Random positions nobody has won, with coins coins, drawn from random play.
std::vector<Position> randomPositions(int count, int coins, uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<Position> out;
    while (static_cast<int>(out.size()) < count) {
        Position p;
        while (p.moves < coins) {
            const int c = static_cast<int>(random() % BoardColumns);
            if (!canPlayColumn(p, c)) continue;
            if (isWinningColumn(p, c)) break;
            playColumn(&p, c);
        }
        if (p.moves == coins) out.push_back(p);
    }
    return out;
}

// What rowdrop-solve does for one line (its table, its book look-up, the
// score and every column reaching it), each position from an empty table.
void benchSolve(bool early) {
    printf("\n### rowdrop-solve, time per position (ms), random positions, a fresh 64 MB table each\n\n");
    printf("| coins | positions | wall median | wall worst | cpu median | cpu worst |\n|---|---|---|---|---|---|\n");
    Solver solver;
    initSolver(&solver, size_t{64} << 20);
    std::vector<int> coinCounts;
    if (early)
        for (int c : {4, 5, 6, 7}) coinCounts.push_back(c);
    for (int c = 8; c <= 40; c += c < 16 ? 1 : 4) coinCounts.push_back(c);
    for (int coins : coinCounts) {
        Stats s;
        const int count = coins < 8 ? 3 : coins < 12 ? 20 : 30;
        for (const Position& p : randomPositions(count, coins, 1000u + static_cast<unsigned>(coins))) {
            clearSolverTable(&solver);
            const Clock::time_point start = Clock::now();
            const double cpu0 = threadSeconds();
            BookMove book;
            if (findBookMove(p, &book) && book.exact) analyseWithScore(&solver, p, book.score);
            else analysePosition(&solver, p);
            s.add(since(start), threadSeconds() - cpu0);
        }
        char label[16];
        snprintf(label, sizeof label, "%d", coins);
        printStats(label, s);
    }
}

// Plain alpha-beta: columns left to right, no table, no ordering, no bounds
// from the number of moves; the same score convention. Gives up (aborted)
// after plainLimit positions.
uint64_t plainNodes, plainLimit;
bool aborted;
int plainAlphaBeta(const Position& p, int alpha, int beta) {
    if (++plainNodes > plainLimit) aborted = true;
    if (aborted) return 0;
    if (p.moves == BoardCells) return 0;
    for (int c = 0; c < BoardColumns; c++)
        if (canPlayColumn(p, c) && isWinningColumn(p, c)) return maxScore(p);
    int best = -BoardCells;
    for (int c = 0; c < BoardColumns; c++) {
        if (!canPlayColumn(p, c)) continue;
        Position child = p;
        playColumn(&child, c);
        best = std::max(best, -plainAlphaBeta(child, -beta, -std::max(alpha, best)));
        if (best >= beta) break;
    }
    return best;
}

// Positions the solver needs some thousands of positions for (random play
// mostly gives positions decided in a few moves).
std::vector<Position> searchedPositions(int count, int coins, Solver* solver) {
    std::vector<Position> out;
    for (const Position& p : randomPositions(count * 20, coins, 77u + static_cast<unsigned>(coins))) {
        clearSolverTable(solver);
        const uint64_t n0 = solver->nodes;
        solvePosition(solver, p);
        if (solver->nodes - n0 >= 5000) out.push_back(p);
        if (static_cast<int>(out.size()) == count) break;
    }
    return out;
}

void benchRate() {
    printf("\n### Positions per second: the solver against plain alpha-beta, same positions\n\n");
    printf(
        "| coins | positions | plain: positions | plain: cpu s | plain: positions/s | solver: positions |"
        " solver: cpu s | solver: positions/s | time ratio |\n|---|---|---|---|---|---|---|---|---|\n");
    Solver solver;
    initSolver(&solver, ComputerTableBytes);
    for (int coins : {24, 22, 20, 18}) {
        const std::vector<Position> positions = searchedPositions(10, coins, &solver);
        uint64_t plainTotal = 0, solverTotal = 0;
        double plainCpu = 0, solverCpu = 0;
        int both = 0;
        for (const Position& p : positions) {
            plainNodes = 0;
            plainLimit = 200000000;
            aborted = false;
            double cpu0 = threadSeconds();
            const int plainScore = plainAlphaBeta(p, -BoardCells, BoardCells);
            const double plainTime = threadSeconds() - cpu0;
            clearSolverTable(&solver);
            const uint64_t n0 = solver.nodes;
            cpu0 = threadSeconds();
            const int score = solvePosition(&solver, p).score;
            const double solverTime = threadSeconds() - cpu0;
            if (aborted) continue;  // too long for plain alpha-beta: left out of both
            if (score != plainScore) fprintf(stderr, "scores differ!\n");
            both++;
            plainTotal += plainNodes;
            plainCpu += plainTime;
            solverTotal += solver.nodes - n0;
            solverCpu += solverTime;
        }
        printf("| %d | %d | %llu | %.3f | %.2f M | %llu | %.4f | %.2f M | %.0f× |\n", coins, both,
               static_cast<unsigned long long>(plainTotal), plainCpu, static_cast<double>(plainTotal) / plainCpu / 1e6,
               static_cast<unsigned long long>(solverTotal), solverCpu,
               static_cast<double>(solverTotal) / solverCpu / 1e6, plainCpu / solverCpu);
        fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool moves = false, solve = false, rate = false, early = false;
    int games = 20;
    ComputerLevel red = ComputerMedium;
    std::vector<ComputerLevel> levels;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "moves")) moves = true;
        if (!strcmp(argv[i], "solve")) solve = true;
        if (!strcmp(argv[i], "rate")) rate = true;
        if (!strcmp(argv[i], "--early")) early = true;
        if (!strcmp(argv[i], "--games") && i + 1 < argc) games = atoi(argv[++i]);
        if (!strcmp(argv[i], "--red") && i + 1 < argc) {
            findComputerLevel(argv[++i], &red);
            continue;
        }
        ComputerLevel level;
        if (findComputerLevel(argv[i], &level)) levels.push_back(level);
    }
    if (!moves && !solve && !rate) moves = solve = rate = true;
    size_t bookLineCount = 0;
    bookLines(&bookLineCount);
    printf("Opening book: %zu positions.\n", bookLineCount);
    if (rate) benchRate();
    if (solve) benchSolve(early);
    if (levels.empty()) levels = {ComputerEasy, ComputerMedium, ComputerHard, ComputerPerfect};
    if (moves) benchMoves(games, red, levels);
    return 0;
}
