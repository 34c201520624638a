// The thinking thread: polled without waiting, dropped mid-search, replaced
// by a new move, and let go with its owner. Built for ThreadSanitizer too.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "ai/thinker.h"
#include "rules/board.h"
#include "tests/ai/positions.h"

namespace {

using namespace std::chrono_literals;

// Polls like a frame loop until the move comes (false after a generous bound).
bool waitForMove(Thinker* t, ComputerMove* m, std::chrono::microseconds* took = nullptr) {
    for (int i = 0; i < 60000; i++) {
        if (takeThinkerMove(t, m, took)) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Dropped threads end on their own; waits for that, with a bound.
bool threadsEnd() {
    for (int i = 0; i < 20000 && runningThinkers() > 0; i++) std::this_thread::sleep_for(1ms);
    return runningThinkers() == 0;
}

// Two coins: Perfect needs minutes here (no book holds it: red's opens in
// the centre, not at the edge).
const char* const SlowPosition = "14";
// Blue to move late in the game: quick at every level.
const char* const QuickPosition = "7617235333524432141471221775";

TEST(Thinker, HandsOverEachMoveOnce) {
    Thinker t;
    ComputerMove m;
    EXPECT_FALSE(thinkerBusy(&t));
    EXPECT_FALSE(takeThinkerMove(&t, &m, nullptr));
    for (ComputerLevel level : {ComputerEasy, ComputerMedium, ComputerHard, ComputerPerfect}) {
        startThinking(&t, parsed(QuickPosition), level, 5, computerThinkingTime(level));
        EXPECT_TRUE(thinkerBusy(&t));
        std::chrono::microseconds took{-1};
        ASSERT_TRUE(waitForMove(&t, &m, &took)) << computerLevelName(level);
        EXPECT_TRUE(canPlayColumn(parsed(QuickPosition), m.column)) << computerLevelName(level);
        EXPECT_GE(took.count(), 0);
        EXPECT_FALSE(thinkerBusy(&t));
        EXPECT_FALSE(takeThinkerMove(&t, &m, nullptr)) << "the move is handed over once";
    }
    // The board form, with blue to move.
    Board board{};
    dropIntoColumn(&board, 3, CellRed);
    startBoardThinking(&t, &board, CellBlue, ComputerMedium, 1, 20ms);
    ASSERT_TRUE(waitForMove(&t, &m));
    EXPECT_GE(m.column, 0);
    EXPECT_TRUE(threadsEnd());
}

TEST(Thinker, DroppedMidSearchEndsItsThread) {
    Thinker t;
    startThinking(&t, parsed(SlowPosition), ComputerPerfect, 1, 60s);
    std::this_thread::sleep_for(30ms);
    dropThinking(&t);
    EXPECT_FALSE(thinkerBusy(&t));
    ComputerMove m;
    EXPECT_FALSE(takeThinkerMove(&t, &m, nullptr));
    EXPECT_TRUE(threadsEnd());
    // The Thinker goes on with a fresh table.
    startThinking(&t, parsed(QuickPosition), ComputerPerfect, 1, 1s);
    ASSERT_TRUE(waitForMove(&t, &m));
    EXPECT_TRUE(m.finished);
}

TEST(Thinker, StartingAgainReplacesTheMoveBeingThoughtAbout) {
    Thinker t;
    startThinking(&t, parsed(SlowPosition), ComputerPerfect, 1, 60s);
    std::this_thread::sleep_for(10ms);
    startThinking(&t, parsed(QuickPosition), ComputerPerfect, 1, 1s);
    ComputerMove m;
    ASSERT_TRUE(waitForMove(&t, &m));
    EXPECT_TRUE(canPlayColumn(parsed(QuickPosition), m.column));
    EXPECT_TRUE(m.finished) << "the answer is the quick position's, not the dropped one's";
    EXPECT_TRUE(threadsEnd());
}

TEST(Thinker, OwnerGoingAwayLeavesTheThreadToEnd) {
    for (int i = 0; i < 20; i++) {
        Thinker t;
        startThinking(&t, parsed(i % 2 ? SlowPosition : QuickPosition), ComputerPerfect, 1, 60s);
        if (i % 3 == 0) std::this_thread::sleep_for(1ms);
    }  // each Thinker is let go while its thread may still think
    EXPECT_TRUE(threadsEnd());
}

TEST(Thinker, TimeRunningOutGivesTheBestMoveSoFar) {
    Thinker t;
    startThinking(&t, parsed(SlowPosition), ComputerPerfect, 1, 50ms);
    ComputerMove m;
    ASSERT_TRUE(waitForMove(&t, &m));
    EXPECT_TRUE(canPlayColumn(parsed(SlowPosition), m.column));
    EXPECT_FALSE(m.finished);
}

}  // namespace
