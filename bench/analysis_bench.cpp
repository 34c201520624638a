// The analysis under the board (a plain driver; see README.md): how long the
// row of column scores takes to be complete, position by position, over
// whole games of Medium against Medium, as the local match asks for it.
//
// Each game gets a fresh Analyser, as a visit to the screen does; every
// position of the game that is not over is wished for in turn, and the
// driver polls every millisecond, as frames would, until the row is
// complete. The baseline, in the same run, is the row worked out the way
// rowdrop-solve would for each child: a fresh table for each position
// (every --baseline-every games, from --baseline-from coins on, since it
// takes early positions minutes).
//
// Usage: bench_analysis [--games N] [--baseline-every K] [--from COINS] [--seed S] [--table-mb MB]
//                       [--threads N] [--baseline-from COINS] [--baseline-limit SECONDS] [--raw FILE]
//                       [--think SECONDS] [--no-work-ahead] [--people] [--book FILE]
// --threads sets the analyser's threads (the default: as the game starts).
// --think keeps each position on the board at least that long, as a player
// thinking would (the default 0: the next move as soon as the row is
// complete); --no-work-ahead keeps the threads from working out the rows
// one move on meanwhile.
// --raw writes every row waited for, one a line, so that runs in parallel
// (other seeds) can be read as one. --people plays games as two people do
// (bench/games.h) instead of Medium against Medium; --book FILE gives the
// analyser a score book, as the game does.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "ai/analyser.h"
#include "ai/computer_player.h"
#include "ai/score_book.h"
#include "ai/solver.h"
#include "bench/games.h"
#include "rules/position.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The process's processor time: the analyser's thread, as the driver's own
// sleeps between looks.
double processSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Times {
    std::vector<double> seconds;  // wall clock until the row was complete
    std::vector<double> cpu;      // the processor time it took
    int atOnce = 0;               // complete at the first look: the books had it
    int skipped = 0;              // before the books' end and off them: not waited for
    double pick(double at, bool processor = false) const {
        if (seconds.empty()) return 0;
        std::vector<double> v = processor ? cpu : seconds;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<size_t>(at * static_cast<double>(v.size())))];
    }
};

// The row with a fresh table for the position: each child solved exactly.
double baselineRow(const Position& p, double limitSeconds, bool* finished) {
    const Clock::time_point start = Clock::now();
    Solver solver;
    initSolver(&solver, AnalyserTableBytes);
    SearchLimits limits;
    limits.deadline = SolverClock::now() + std::chrono::milliseconds(static_cast<int64_t>(limitSeconds * 1000));
    *finished = true;
    for (int c = 0; c < BoardColumns; c++) {
        if (!canPlayColumn(p, c) || isWinningColumn(p, c)) continue;
        Position child = p;
        playColumn(&child, c);
        if (!solvePosition(&solver, child, limits).finished) {
            *finished = false;
            break;
        }
    }
    return since(start);
}

void printRow(const char* what, const Times& t, const Times& base) {
    printf("| %s | %zu | %d | %d | %.3f | %.3f | %.3f | %.3f |", what, t.seconds.size(), t.atOnce, t.skipped,
           t.pick(0.5), t.pick(1.0), t.pick(0.5, true), t.pick(1.0, true));
    if (base.seconds.empty()) printf(" | |\n");
    else printf(" %zu: %.3f | %.3f |\n", base.seconds.size(), base.pick(0.5), base.pick(1.0));
}

}  // namespace

int main(int argc, char** argv) {
    int games = 100, baselineEvery = 10, from = 6, baselineFrom = 6;
    uint64_t seed = 1;
    double baselineLimit = 120;
    size_t tableBytes = AnalyserTableBytes;
    int threads = defaultAnalyserThreads();
    double think = 0;
    bool workAhead = true;
    bool people = false;
    const char* book = nullptr;
    FILE* raw = nullptr;  // one line per row waited for: game, coins, wall s, cpu s, at once
    for (int i = 1; i < argc; i++) {
        const bool more = i + 1 < argc;
        if (!strcmp(argv[i], "--games") && more) games = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--baseline-every") && more) baselineEvery = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--from") && more) from = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--seed") && more) seed = strtoull(argv[++i], nullptr, 10);
        else if (!strcmp(argv[i], "--baseline-from") && more) baselineFrom = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--baseline-limit") && more) baselineLimit = atof(argv[++i]);
        else if (!strcmp(argv[i], "--table-mb") && more) tableBytes = strtoull(argv[++i], nullptr, 10) << 20;
        else if (!strcmp(argv[i], "--threads") && more) threads = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--raw") && more) raw = fopen(argv[++i], "w");
        else if (!strcmp(argv[i], "--think") && more) think = atof(argv[++i]);
        else if (!strcmp(argv[i], "--no-work-ahead")) workAhead = false;
        else if (!strcmp(argv[i], "--people")) people = true;
        else if (!strcmp(argv[i], "--book") && more) book = argv[++i];
        else {
            fprintf(stderr, "usage: %s [--games N] [--baseline-every K] [--from COINS] [--seed S]\n", argv[0]);
            return 2;
        }
    }
    if (book) {
        useScoreBookFile(book, [](const char* line) { fprintf(stderr, "%s\n", line); });
        if (!processScoreBook()) return 1;
    }
    Times byCoins[BoardCells], base[BoardCells], fromOn, baseFromOn;
    int baselineCut = 0;
    // The table so far: every ten games too, so that a long run can be
    // read before it ends.
    auto printTable = [&](int played) {
        printf("\n%d games\n\n", played);
        printf(
            "| coins | rows | at once | off the books, not waited for | wall median s | wall worst s | cpu median s | "
            "cpu worst s | baseline rows: wall median s | baseline wall worst s |\n");
        printf("|---|---|---|---|---|---|---|---|---|---|\n");
        for (int c = 0; c < BoardCells; c++) {
            if (byCoins[c].seconds.empty() && !byCoins[c].skipped) continue;
            char what[16];
            snprintf(what, sizeof what, "%d", c);
            printRow(what, byCoins[c], base[c]);
        }
        char what[32];
        snprintf(what, sizeof what, "**%d and more**", from);
        printRow(what, fromOn, baseFromOn);
        if (baselineCut) printf("\n%d baseline rows cut at %.0f s (counted at the cut)\n", baselineCut, baselineLimit);
        fflush(stdout);
    };
    for (int g = 0; g < games; g++) {
        const uint64_t gameSeed = seed * 1000003 + static_cast<uint64_t>(g);
        const std::vector<int> columns = people ? playPeopleGame(gameSeed) : playMediumGame(gameSeed);
        Analyser analyser;
        analyser.tableBytes = tableBytes;
        analyser.threads = threads;
        analyser.workAhead = workAhead;
        // The position shown since start, until the player has thought.
        auto thinkOn = [&](Clock::time_point start) {
            while (since(start) < think) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        Position p;
        for (size_t i = 0; i <= columns.size(); i++) {
            if (i > 0) {
                if (isWinningColumn(p, columns[i - 1])) break;
                playColumn(&p, columns[i - 1]);
            }
            if (p.moves >= BoardCells) break;
            const AnalysisWish wish{p, AnalysisColumns};
            const Clock::time_point start = Clock::now();
            const double cpu0 = processSeconds();
            wishAnalysis(&analyser, &wish, 1);
            bool atOnce = columnScoresComplete(columnScoresNow(&analyser, p));
            if (!atOnce && p.moves < from) {
                // Before the books' end, off the books: minutes a row; a
                // game between two people shows "..." there. Not waited for.
                byCoins[p.moves].skipped++;
                thinkOn(start);
                continue;
            }
            while (!columnScoresComplete(columnScoresNow(&analyser, p)))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const double took = since(start);
            byCoins[p.moves].seconds.push_back(took);
            byCoins[p.moves].cpu.push_back(processSeconds() - cpu0);
            if (raw) {
                fprintf(raw, "%d %d %.6f %.6f %d\n", g, p.moves, took, byCoins[p.moves].cpu.back(), atOnce ? 1 : 0);
                fflush(raw);
            }
            byCoins[p.moves].atOnce += atOnce;
            if (p.moves >= from) {
                fromOn.seconds.push_back(took);
                fromOn.cpu.push_back(byCoins[p.moves].cpu.back());
                fromOn.atOnce += atOnce;
            }
            if (baselineEvery > 0 && g % baselineEvery == 0 && p.moves >= std::max(from, baselineFrom)) {
                bool finished = false;
                const double b = baselineRow(p, baselineLimit, &finished);
                if (!finished) baselineCut++;
                base[p.moves].seconds.push_back(b);
                baseFromOn.seconds.push_back(b);
                if (raw) {
                    fprintf(raw, "baseline %d %d %.6f\n", g, p.moves, b);
                    fflush(raw);
                }
            }
            thinkOn(start);
        }
        fprintf(stderr, "game %d: %zu moves\n", g + 1, columns.size());
        if ((g + 1) % 10 == 0 && g + 1 < games) printTable(g + 1);
    }
    printTable(games);
    return 0;
}
