// The exact solver against an independent minimax and a table of late-game
// positions; outcomes, move tests, limits, and a table too small to hold
// the search.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ai/solver.h"
#include "rules/position.h"
#include "tests/ai/oracle.h"
#include "tests/ai/positions.h"

namespace {

struct Solved {
    const char* moves;
    int score;
    const char* bestColumns;
};

// Late-game positions, scored by the minimax of oracle.cpp, and two by
// hand: red wins with its 4th coin; blue faces two threats and loses to
// red's 4th coin whatever it plays.
const Solved LateGame[] = {
    {"445566", 18, "37"},
    {"26364", -18, "1234567"},
    {"7617235333524432141471221775", -7, "1234567"},
    {"2663354622336764764713127442", -6, "2"},
    {"1523141113274157225424277573", -7, "34567"},
    {"7212322316552465556256764331", -7, "13467"},
    {"1417125464766737366652237731", 0, "4"},
    {"2441117273552622544612666511", 6, "3"},
    {"453432575523543653441362271277", -6, "12467"},
    {"216133366662437622122577355175", -6, "13457"},
    {"156776164642672261757144713213", -2, "5"},
    {"356734311272417543733715557616", 5, "4"},
    {"251412327377373154177641336441", 5, "6"},
    {"671373411321626644277571622521", 0, "3"},
    {"115125725327437312471277165635536", -4, "2346"},
    {"672326235213616556644131131437542", 4, "4"},
    {"311541166774264212621677443564372", -3, "3"},
    {"414356131734611626364234632772727", -2, "7"},
    {"714517544447165331667561177545266333", 0, "2"},
    {"571354317174566627457473643412553636", 1, "1"},
};

class SolverTest : public ::testing::Test {
protected:
    void SetUp() override { initSolver(&solver, size_t{16} << 20); }
    Solver solver;
};

TEST_F(SolverTest, ScoresLateGamePositions) {
    for (size_t i = 0; i < std::size(LateGame); i++) {
        const Solved& s = LateGame[i];
        const Position p = parsed(s.moves);
        const PositionAnalysis a = analysePosition(&solver, p);
        ASSERT_TRUE(a.finished) << s.moves;
        EXPECT_EQ(a.score, s.score) << s.moves;
        EXPECT_EQ(columnsText(a.bestColumns), s.bestColumns) << s.moves;
        const SolveResult outcome = solveOutcome(&solver, p);
        EXPECT_EQ(outcome.score, (s.score > 0) - (s.score < 0)) << s.moves;
    }
}

TEST_F(SolverTest, AgreesWithPlainMinimax) {
    // Eight to eleven empty cells: the oracle visits every line of play.
    int checked = 0;
    for (int coins : {31, 32, 33, 34})
        for (const std::string& moves : randomGames(8, coins, static_cast<unsigned>(coins))) {
            const OracleResult want = oracleSolve(moves);
            const Position p = parsed(moves);
            const PositionAnalysis a = analysePosition(&solver, p);
            ASSERT_TRUE(a.finished);
            EXPECT_EQ(a.score, want.score) << moves;
            EXPECT_EQ(columnsText(a.bestColumns), want.bestColumns) << moves;
            EXPECT_EQ(solvePosition(&solver, p).score, want.score) << moves;
            const int outcome = (want.score > 0) - (want.score < 0);
            EXPECT_EQ(solveOutcome(&solver, p).score, outcome) << moves;
            // solveWithin, given the outcome's range, and testMove on every column.
            const ScoreRange range = outcomeScoreRange(p, outcome);
            EXPECT_EQ(solveWithin(&solver, p, range.lower, range.upper).score, want.score) << moves;
            for (int c = 0; c < BoardColumns; c++) {
                if (!canPlayColumn(p, c)) continue;
                const bool best = want.bestColumns.find(static_cast<char>('1' + c)) != std::string::npos;
                EXPECT_EQ(testMove(&solver, p, c, want.score).reaches, best) << moves << " column " << c + 1;
                EXPECT_FALSE(testMove(&solver, p, c, want.score + 1).reaches) << moves << " column " << c + 1;
            }
            checked++;
        }
    EXPECT_EQ(checked, 32);
}

TEST_F(SolverTest, SmallestTableGivesTheSameScores) {
    Solver small;
    initSolver(&small, 1);  // rounded up to the smallest table
    EXPECT_EQ(solverTableBytes(small), SolverMinTableBytes);
    for (int coins : {20, 22, 24})
        for (const std::string& moves : randomGames(4, coins, 100u + static_cast<unsigned>(coins))) {
            const Position p = parsed(moves);
            const PositionAnalysis big = analysePosition(&solver, p);
            const PositionAnalysis little = analysePosition(&small, p);
            EXPECT_EQ(little.score, big.score) << moves;
            EXPECT_EQ(little.bestColumns, big.bestColumns) << moves;
        }
}

TEST_F(SolverTest, FullBoardScoresZeroWithNoMoves) {
    const std::string moves = drawnGameMoves();
    const PositionAnalysis a = analysePosition(&solver, parsed(moves));
    EXPECT_TRUE(a.finished);
    EXPECT_EQ(a.score, 0);
    EXPECT_EQ(a.bestColumns, 0);
    // One coin short: the last move draws.
    const PositionAnalysis last = analysePosition(&solver, parsed(moves.substr(0, 41)));
    EXPECT_EQ(last.score, 0);
    EXPECT_EQ(columnsText(last.bestColumns), std::string(1, moves[41]));
}

TEST_F(SolverTest, LimitsEndASearchAndLeaveTheTableSound) {
    // Four coins: minutes of search without limits.
    const Position early = parsed("4453");
    std::atomic<bool> cancel{true};
    SearchLimits cancelled;
    cancelled.cancel = &cancel;
    EXPECT_FALSE(solvePosition(&solver, early, cancelled).finished);
    EXPECT_FALSE(analysePosition(&solver, early, cancelled).finished);

    SearchLimits budget;
    budget.nodeBudget = 20000;
    const uint64_t before = solver.nodes;
    EXPECT_FALSE(solveOutcome(&solver, early, budget).finished);
    EXPECT_LT(solver.nodes - before, uint64_t{30000});

    SearchLimits late;
    late.deadline = SolverClock::now() - std::chrono::seconds(1);
    EXPECT_FALSE(testMove(&solver, early, 3, 0, late).finished);

    // Positions settled without a search finish whatever the limits.
    EXPECT_TRUE(solvePosition(&solver, parsed("445566"), cancelled).finished);

    // Searches cut short remember nothing false: the same solver still
    // scores every late-game position right.
    for (size_t i = 0; i < std::size(LateGame); i++) {
        SearchLimits tiny;
        tiny.nodeBudget = 3000;
        analysePosition(&solver, parsed(LateGame[i].moves), tiny);
    }
    for (size_t i = 0; i < std::size(LateGame); i++)
        EXPECT_EQ(solvePosition(&solver, parsed(LateGame[i].moves)).score, LateGame[i].score) << LateGame[i].moves;
}

TEST_F(SolverTest, OrderListsWinsElseSafeMovesElseAll) {
    struct Case {
        const char* moves;
        const char* expect;  // the columns listed
    };
    const Case cases[] = {
        {"445566", "37"},       // the two wins only
        {"17273", "4"},         // the one block
        {"26364", "1234567"},   // nothing safe: every move
        {"4221471", "124567"},  // column 3 hands red a win
        {"", "1234567"},
    };
    for (const Case& c : cases) {
        const ColumnOrder order = orderColumns(parsed(c.moves));
        uint8_t listed = 0;
        for (int i = 0; i < order.count; i++) listed |= static_cast<uint8_t>(1u << order.columns[i]);
        EXPECT_EQ(columnsText(listed), c.expect) << c.moves;
        if (!*c.moves) {
            EXPECT_EQ(order.columns[0], 3) << "the centre first";
        }
    }
}

}  // namespace
