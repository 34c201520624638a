#include "ai/computer_player.h"

#include <algorithm>
#include <cstring>

#include "ai/heuristic_search.h"
#include "ai/move_order_internal.h"
#include "ai/opening_book.h"
#include "ai/score_book.h"
#include "ai/split_mix.h"

namespace {

// A small generator of our own (SplitMix64), so that a seed gives the same
// play with every standard library.
struct Random {
    uint64_t state;

    uint64_t next() { return splitMixNext(&state); }
    // True with the given chance, in percent.
    bool chance(int percent) { return static_cast<int>(next() % 100) < percent; }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

// How far below the best value a level still considers a move, in units of
// the evaluation (a lone open two is worth about 4, a winning cell 10 to 24).
constexpr int MediumMargin = 30;
constexpr int HardMargin = 4;
// Chances, in percent.
constexpr int EasyBlocks = 40;       // Easy sees the opponent's winning cell
constexpr int EasyLooksAhead = 50;   // Easy avoids handing the opponent a win
constexpr int MediumBlunders = 15;   // Medium plays any move that hands nothing over
constexpr int HardFollowsBook = 70;  // Hard plays the book's reply where it has one

constexpr int MediumDepth = 3;
constexpr int HardDepth = 24;
// Hard's own time per move, within the caller's deadline.
constexpr auto HardThinking = std::chrono::milliseconds(12);
// From this many coins on, Hard first tries to solve the position outright.
constexpr int HardSolvesFrom = 22;
constexpr auto HardSolving = std::chrono::milliseconds(6);
// Perfect keeps a heuristic move in hand before it starts solving.
constexpr int PerfectFallbackDepth = 8;
constexpr auto PerfectFallbackThinking = std::chrono::milliseconds(4);

constexpr int ColumnWeight[BoardColumns] = {1, 2, 3, 4, 3, 2, 1};

int firstColumn(uint64_t cells) {
    for (int c : CentreFirst)
        if (cells & columnMask(c)) return c;
    return -1;
}

// A column from cells, each with its weight.
int weightedColumn(uint64_t cells, Random* random) {
    int total = 0;
    for (int c = 0; c < BoardColumns; c++)
        if (cells & columnMask(c)) total += ColumnWeight[c];
    if (!total) return -1;
    int pick = random->below(total);
    for (int c = 0; c < BoardColumns; c++) {
        if (!(cells & columnMask(c))) continue;
        if (pick < ColumnWeight[c]) return c;
        pick -= ColumnWeight[c];
    }
    return -1;
}

// The positions a search had looked at when the limits cut it, 0 when it
// finished: whether the caller's nodeBudget was what cut it.
uint64_t nodesWhenCut(const HeuristicSearch& h) { return h.finished ? 0 : h.nodes; }

SearchLimits within(const SearchLimits& limits, SolverClock::duration time) {
    SearchLimits l = limits;
    l.deadline = std::min(limits.deadline, SolverClock::now() + time);
    return l;
}

// Moves every level makes without thinking: a win at once (from the centre
// out), and when no move is safe or only one is, that one. True when decided.
bool settledMove(const Position& p, ComputerMove* m) {
    const uint64_t possible = possibleCells(p);
    const uint64_t wins = moverWinningCells(p) & possible;
    if (wins) {
        m->column = firstColumn(wins);
        m->scoreKind = ScoreExact;
        m->score = maxScore(p);
        return true;
    }
    const uint64_t safe = safeCells(p);
    if (!safe) {
        // Every move lets the opponent win; block one of its cells at least.
        const uint64_t blocks = opponentWinningCells(p) & possible;
        m->column = firstColumn(blocks ? blocks : possible);
        m->scoreKind = ScoreExact;
        m->score = minScore(p);
        return true;
    }
    if (!(safe & (safe - 1))) {
        m->column = cellColumn(safe);
        return true;
    }
    return false;
}

// A random choice among the searched moves worth at least best - margin.
// Once the search sees a forced win or loss, only the fastest win or the
// slowest loss will do: a quicker loss is no variety, it is a blunder.
int nearBest(const HeuristicSearch& h, int margin, Random* random) {
    if (h.value > HeuristicWin || h.value < -HeuristicWin) margin = 0;
    int choices[BoardColumns], n = 0;
    for (int c = 0; c < BoardColumns; c++)
        if (h.valued[c] && h.values[c] >= h.value - margin) choices[n++] = c;
    return n ? choices[random->below(n)] : h.column;
}

ComputerMove easyMove(const Position& p, Random* random) {
    ComputerMove m;
    const uint64_t possible = possibleCells(p);
    const uint64_t wins = moverWinningCells(p) & possible;
    if (wins) {
        m.column = firstColumn(wins);
        return m;
    }
    const uint64_t blocks = opponentWinningCells(p) & possible;
    if (blocks && random->chance(EasyBlocks)) {
        m.column = firstColumn(blocks);
        return m;
    }
    const uint64_t safe = safeCells(p);
    m.column = weightedColumn(safe && random->chance(EasyLooksAhead) ? safe : possible, random);
    return m;
}

ComputerMove mediumMove(const Position& p, Random* random, const SearchLimits& limits, uint64_t* cutAt) {
    ComputerMove m;
    if (settledMove(p, &m)) return m;
    if (random->chance(MediumBlunders)) {
        m.column = weightedColumn(safeCells(p), random);
        return m;
    }
    const HeuristicSearch h =
        searchHeuristic(p, MediumDepth, within(limits, computerThinkingTime(ComputerMedium)), MediumMargin);
    m.column = nearBest(h, MediumMargin, random);
    *cutAt = nodesWhenCut(h);
    return m;
}

// The columns, in the solver's order, whose move keeps at least target; false
// when the limits cut the tests.
bool movesReaching(Solver* solver, const Position& p, int target, const SearchLimits& limits, uint8_t* columns,
                   bool firstOnly) {
    *columns = 0;
    const ColumnOrder order = orderColumns(p);
    for (int i = 0; i < order.count; i++) {
        const MoveTest t = testMove(solver, p, order.columns[i], target, limits);
        if (!t.finished) return false;
        if (!t.reaches) continue;
        *columns |= static_cast<uint8_t>(1u << order.columns[i]);
        if (firstOnly) break;
    }
    return true;
}

int randomColumnOf(uint8_t columns, Random* random) {
    int choices[BoardColumns], n = 0;
    for (int c = 0; c < BoardColumns; c++)
        if (columns & (1u << c)) choices[n++] = c;
    return n ? choices[random->below(n)] : -1;
}

int lowestColumnOf(uint8_t columns) {
    for (int c : CentreFirst)
        if (columns & (1u << c)) return c;
    return -1;
}

ComputerMove hardMove(Solver* solver, const Position& p, Random* random, const SearchLimits& limits, uint64_t* cutAt) {
    ComputerMove m;
    if (settledMove(p, &m)) return m;
    BookMove book;
    if (findBookMove(p, &book) && random->chance(HardFollowsBook)) {
        m.column = book.column;
        m.fromBook = true;
        return m;
    }
    const SearchLimits thinking = within(limits, HardThinking);
    if (solver && p.moves >= HardSolvesFrom) {
        // Late in the game the outcome is often within reach: keep it, and
        // vary among the moves that keep it.
        const SearchLimits solving = within(thinking, HardSolving);
        const SolveResult outcome = solveOutcome(solver, p, solving);
        uint8_t columns = 0;
        if (outcome.finished && outcome.score >= 0 &&
            movesReaching(solver, p, outcome.score, solving, &columns, false) && columns) {
            m.column = randomColumnOf(columns, random);
            m.scoreKind = ScoreOutcome;
            m.score = outcome.score;
            return m;
        }
    }
    const HeuristicSearch h = searchHeuristic(p, HardDepth, thinking, HardMargin);
    m.column = nearBest(h, HardMargin, random);
    *cutAt = nodesWhenCut(h);
    return m;
}

ComputerMove perfectMove(Solver* solver, const Position& p, const SearchLimits& limits) {
    ComputerMove m;
    if (settledMove(p, &m)) return m;
    BookMove book;
    if (findBookMove(p, &book)) {
        m.column = book.column;
        m.scoreKind = book.exact ? ScoreExact : ScoreOutcome;
        m.score = book.score;
        m.fromBook = true;
        return m;
    }
    PositionAnalysis known;
    if (analyseFromBook(processScoreBook(), p, &known)) {
        m.column = lowestColumnOf(known.bestColumns);
        m.scoreKind = ScoreExact;
        m.score = known.score;
        m.fromBook = true;
        return m;
    }
    // A reasonable move in hand, in case the limits end the solving.
    const HeuristicSearch h = searchHeuristic(p, PerfectFallbackDepth, within(limits, PerfectFallbackThinking), 0);
    m.column = h.column;
    m.finished = false;

    const SolveResult outcome = solveOutcome(solver, p, limits);
    if (!outcome.finished) return m;
    uint8_t columns = 0;
    if (outcome.score < 0) {
        // Every move loses against perfect play: any safe one keeps that.
        columns = static_cast<uint8_t>(1u << h.column);
    } else if (!movesReaching(solver, p, outcome.score, limits, &columns, true) || !columns) {
        return m;
    }
    m.column = lowestColumnOf(columns);
    m.scoreKind = ScoreOutcome;
    m.score = outcome.score;
    if (outcome.score == 0) {
        m.scoreKind = ScoreExact;  // a draw scores 0 exactly
        m.finished = true;
        return m;
    }
    // The fastest win or slowest loss, where it fits in the time.
    const ScoreRange range = outcomeScoreRange(p, outcome.score);
    const SolveResult exact = solveWithin(solver, p, range.lower, range.upper, limits);
    if (!exact.finished || !movesReaching(solver, p, exact.score, limits, &columns, true) || !columns) return m;
    m.column = lowestColumnOf(columns);
    m.scoreKind = ScoreExact;
    m.score = exact.score;
    m.finished = true;
    return m;
}

}  // namespace

std::chrono::milliseconds computerThinkingTime(ComputerLevel level) {
    return std::chrono::milliseconds(level == ComputerPerfect ? 800 : 20);
}

ComputerMove chooseComputerMove(Solver* solver, const Position& p, ComputerLevel level, uint64_t seed,
                                const SearchLimits& limits) {
    if (!possibleCells(p)) return ComputerMove{};
    Random random{seed};
    Solver own;
    if (!solver && level >= ComputerHard) {
        initSolver(&own, SolverMinTableBytes);
        solver = &own;
    }
    ComputerMove m;
    uint64_t cutAt = 0;  // positions at which the limits cut a lower level's search (0: none did)
    switch (level) {
    case ComputerEasy: m = easyMove(p, &random); break;
    case ComputerMedium: m = mediumMove(p, &random, limits, &cutAt); break;
    case ComputerHard: m = hardMove(solver, p, &random, limits, &cutAt); break;
    case ComputerPerfect: m = perfectMove(solver, p, limits); break;
    }
    // The levels below Perfect stop on their own; only the caller's limits
    // make their move one that was cut short.
    if (level != ComputerPerfect && searchLimitsReached(limits, cutAt)) m.finished = false;
    return m;
}

ComputerMove chooseBoardMove(Solver* solver, const Board* board, uint8_t mover, ComputerLevel level, uint64_t seed,
                             const SearchLimits& limits) {
    return chooseComputerMove(solver, positionFromBoard(board, mover), level, seed, limits);
}
