// The analyser's threads: the books at once, the solver's scores as they
// come (from one thread or several sharing a table), a change of wishes
// dropping the search under way, no wishes leaving the threads idle, and an
// Analyser let go mid-search. Built for ThreadSanitizer too.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "ai/analyser.h"
#include "ai/solver.h"
#include "tests/ai/positions.h"

namespace {

using namespace std::chrono_literals;

// A small table: the tests' positions are late or in the books.
constexpr size_t TestTable = size_t{4} << 20;

// Polls like a frame loop until the row is complete (false after a generous
// bound).
bool waitForRow(Analyser* a, const Position& p, ColumnScores* row) {
    for (int i = 0; i < 120000; i++) {
        *row = columnScoresNow(a, p);
        if (columnScoresComplete(*row)) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Wishes for p's row alone and waits for it.
bool wishRowAndWait(Analyser* a, const Position& p, ColumnScores* row) {
    const AnalysisWish wish{p, AnalysisColumns};
    wishAnalysis(a, &wish, 1);
    return waitForRow(a, p, row);
}

bool waitUntilIdle(const Analyser* a) {
    for (int i = 0; i < 60000 && analyserWorking(a); i++) std::this_thread::sleep_for(1ms);
    return !analyserWorking(a);
}

bool threadsEnd() {
    for (int i = 0; i < 20000 && runningAnalysers() > 0; i++) std::this_thread::sleep_for(1ms);
    return runningAnalysers() == 0;
}

// The row as rowdrop-solve would give it: each child solved on its own, with
// a fresh table, negated; a winning move scores the win at once.
std::string expectedRow(const Position& p) {
    std::string out;
    for (int c = 0; c < BoardColumns; c++) {
        if (!out.empty()) out += ' ';
        if (!canPlayColumn(p, c)) {
            out += '-';
            continue;
        }
        if (isWinningColumn(p, c)) {
            out += std::to_string(maxScore(p));
            continue;
        }
        Position child = p;
        playColumn(&child, c);
        Solver solver;
        initSolver(&solver, SolverMinTableBytes);
        out += std::to_string(-solvePosition(&solver, child).score);
    }
    return out;
}

std::string rowText(const ColumnScores& row) {
    std::string out;
    for (int c = 0; c < BoardColumns; c++) {
        if (!out.empty()) out += ' ';
        switch (row.states[c]) {
        case ColumnScoreFull: out += '-'; break;
        case ColumnScorePending: out += '?'; break;
        case ColumnScoreKnown: out += std::to_string(row.scores[c]); break;
        }
    }
    return out;
}

// Off the books with five coins: each column takes the solver seconds to
// minutes.
const char* const SlowPosition = "11227";

TEST(Analyser, TheBooksGiveTheEmptyBoardsRowAtOnceWithoutAThread) {
    Analyser a;
    const ColumnScores row = columnScoresNow(&a, Position{});
    EXPECT_EQ(rowText(row), "-2 -1 0 1 0 -1 -2");
    EXPECT_EQ(bestColumnsKnown(row), 1u << 3);
    int score = 0;
    ASSERT_TRUE(positionScoreNow(&a, Position{}, &score));
    EXPECT_EQ(score, 1);
    EXPECT_FALSE(analyserWorking(&a));
}

class AnalyserThreads : public testing::TestWithParam<int> {};

// One thread, and several sharing one table and working out different
// columns at once: the same scores.
TEST_P(AnalyserThreads, RowsOfMidGamePositionsAreTheSolversScoresOfEachChild) {
    Analyser a;
    a.tableBytes = TestTable;
    a.threads = GetParam();
    // Mid-game and late positions, one with a full column and one where the
    // side to move wins at once. The first one's work ahead (minutes) is
    // dropped by the next wish.
    for (const std::string moves : {"445566", "444444333322", "44444433332", "2252576253462244111563"}) {
        SCOPED_TRACE(moves);
        const Position p = parsed(moves);
        ColumnScores row;
        ASSERT_TRUE(wishRowAndWait(&a, p, &row));
        EXPECT_EQ(rowText(row), expectedRow(p));
        int score = 0;
        Solver solver;
        initSolver(&solver, SolverMinTableBytes);
        ASSERT_TRUE(positionScoreNow(&a, p, &score));
        EXPECT_EQ(score, solvePosition(&solver, p).score);
    }
    EXPECT_TRUE(waitUntilIdle(&a));
}

// The rows one move on from a position whose row is wished for.
struct RowsAhead {
    int children = 0;  // moves that leave the game going
    int complete = 0;  // of them, with their row complete now
};
// Checking each complete row against rowdrop-solve's scores, or not (to poll).
RowsAhead rowsAhead(Analyser* a, const Position& p, bool check) {
    RowsAhead r;
    for (int c = 0; c < BoardColumns; c++) {
        if (!canPlayColumn(p, c) || isWinningColumn(p, c)) continue;
        Position child = p;
        playColumn(&child, c);
        r.children++;
        const ColumnScores next = columnScoresNow(a, child);
        if (!columnScoresComplete(next)) continue;
        r.complete++;
        if (check) {
            EXPECT_EQ(rowText(next), expectedRow(child)) << "after column " << c + 1;
        }
    }
    return r;
}

// With nothing more wished for, the rows one move on are worked out ahead
// (and right), so the next move finds its row complete; not so when told
// not to work ahead.
TEST_P(AnalyserThreads, OnceARowIsDoneTheRowsOneMoveOnAreWorkedOutAhead) {
    const Position p = parsed("25432613652253");  // a game of Medium against Medium
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "working ahead" : "not working ahead");
        Analyser a;
        a.tableBytes = TestTable;
        a.threads = GetParam();
        a.workAhead = ahead;
        ColumnScores row;
        ASSERT_TRUE(wishRowAndWait(&a, p, &row));
        if (ahead) {
            for (int i = 0; i < 60000; i++) {
                const RowsAhead r = rowsAhead(&a, p, false);
                if (r.complete == r.children) break;
                std::this_thread::sleep_for(1ms);
            }
        } else {
            std::this_thread::sleep_for(200ms);
            ASSERT_TRUE(waitUntilIdle(&a));
        }
        const RowsAhead r = rowsAhead(&a, p, true);
        EXPECT_GT(r.children, 0);
        EXPECT_EQ(r.complete, ahead ? r.children : 0);
        EXPECT_TRUE(waitUntilIdle(&a));
    }
}

INSTANTIATE_TEST_SUITE_P(Analyser, AnalyserThreads, testing::Values(1, 2, AnalyserThreadsMax));

// The rows one move on from the first plies are off the books, minutes of
// every processor each: the threads leave them be.
TEST(Analyser, EarlyPositionsAreNotWorkedAhead) {
    Analyser a;
    a.tableBytes = TestTable;
    for (const std::string moves : {"", "4", "4444"}) {
        SCOPED_TRACE(moves);
        const Position p = parsed(moves);
        ColumnScores row;
        ASSERT_TRUE(wishRowAndWait(&a, p, &row));
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(analyserWorking(&a));
    }
    EXPECT_EQ(analyserSearched(&a), 0u);
}

TEST(Analyser, ANewWishDropsTheSearchOfAPositionNoLongerWished) {
    Analyser a;
    a.tableBytes = TestTable;
    const AnalysisWish slow{parsed(SlowPosition), AnalysisColumns};
    wishAnalysis(&a, &slow, 1);
    for (int i = 0; i < 2000 && !analyserWorking(&a); i++) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(analyserWorking(&a));
    // A quick position instead: its row comes while the slow one would
    // still be searched.
    const Position quick = parsed("44444433332");
    const AnalysisWish wish{quick, AnalysisScore};
    wishAnalysis(&a, &wish, 1);
    int score = -100;
    for (int i = 0; i < 60000 && !positionScoreNow(&a, quick, &score); i++) std::this_thread::sleep_for(1ms);
    Solver solver;
    initSolver(&solver, SolverMinTableBytes);
    EXPECT_EQ(score, solvePosition(&solver, quick).score);
    EXPECT_FALSE(columnScoresComplete(columnScoresNow(&a, parsed(SlowPosition))));
}

TEST(Analyser, NoWishesLeaveTheThreadIdle) {
    Analyser a;
    a.tableBytes = TestTable;
    const AnalysisWish slow{parsed(SlowPosition), AnalysisColumns};
    wishAnalysis(&a, &slow, 1);
    for (int i = 0; i < 2000 && analyserSearched(&a) == 0 && !analyserWorking(&a); i++)
        std::this_thread::sleep_for(1ms);
    wishAnalysis(&a, nullptr, 0);
    for (int i = 0; i < 5000 && analyserWorking(&a); i++) std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(analyserWorking(&a));
    const uint64_t searched = analyserSearched(&a);
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(analyserWorking(&a));
    EXPECT_EQ(analyserSearched(&a), searched);
}

TEST(Analyser, LetGoMidSearchItsThreadsEndOnTheirOwn) {
    // The earlier tests' threads end on their own first.
    ASSERT_TRUE(threadsEnd());
    {
        Analyser a;
        a.tableBytes = TestTable;
        a.threads = 3;
        const AnalysisWish slow{parsed(SlowPosition), AnalysisColumns};
        wishAnalysis(&a, &slow, 1);
        for (int i = 0; i < 2000 && !analyserWorking(&a); i++) std::this_thread::sleep_for(1ms);
        EXPECT_EQ(runningAnalysers(), 3);
    }
    EXPECT_TRUE(threadsEnd());
}

}  // namespace
