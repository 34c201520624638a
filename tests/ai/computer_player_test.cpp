// The computer levels' promises: Perfect keeps the best result a position
// offers; every level takes an immediate win; Medium (and the levels above)
// block an immediate threat and never hand one over; the seed varies the
// play of the levels below Perfect and nothing else does.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "ai/computer_player.h"
#include "ai/opening_book.h"
#include "ai/solver.h"
#include "rules/position.h"
#include "tests/ai/positions.h"

namespace {

const ComputerLevel Levels[] = {ComputerEasy, ComputerMedium, ComputerHard, ComputerPerfect};
constexpr int Seeds = 40;

class ComputerPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { initSolver(&solver, ComputerTableBytes); }
    ComputerMove play(const std::string& moves, ComputerLevel level, uint64_t seed) {
        return chooseComputerMove(&solver, parsed(moves), level, seed);
    }
    Solver solver;
};

TEST(ComputerLevels, NamesReadBackInAnyCase) {
    struct Case {
        const char* text;
        bool found;
        ComputerLevel level;
    };
    const Case cases[] = {
        {"easy", true, ComputerEasy},       {"Medium", true, ComputerMedium}, {"HARD", true, ComputerHard},
        {"perfect", true, ComputerPerfect}, {"perfec", false, ComputerEasy},  {"perfects", false, ComputerEasy},
        {"", false, ComputerEasy},          {"easy ", false, ComputerEasy},   {nullptr, false, ComputerEasy},
    };
    for (const Case& c : cases) {
        ComputerLevel level = ComputerEasy;
        EXPECT_EQ(findComputerLevel(c.text, &level), c.found) << (c.text ? c.text : "(null)");
        if (c.found) {
            EXPECT_EQ(level, c.level) << c.text;
        }
    }
    const char* names[] = {"Easy", "Medium", "Hard", "Perfect"};
    for (ComputerLevel level : Levels) EXPECT_STREQ(computerLevelName(level), names[level]);
}

TEST_F(ComputerPlayerTest, EveryLevelTakesAnImmediateWin) {
    struct Case {
        const char* moves;
        int win;  // the winning column, 1 to 7 (the opponent also threatens one)
    };
    const Case cases[] = {
        {"665544471", 7},    {"274146764512132622", 4}, {"13324615725217", 1},
        {"127443744276", 7}, {"7463145154566", 4},      {"667736177236431277", 5},
    };
    for (const Case& c : cases)
        for (ComputerLevel level : Levels)
            for (uint64_t seed = 0; seed < Seeds; seed++) {
                const ComputerMove m = play(c.moves, level, seed);
                ASSERT_EQ(m.column + 1, c.win) << c.moves << " " << computerLevelName(level) << " seed " << seed;
            }
}

TEST_F(ComputerPlayerTest, MediumAndAboveBlockAnImmediateThreatEasyOnlySometimes) {
    struct Case {
        const char* moves;
        int block;  // the opponent's winning column, 1 to 7
    };
    const Case cases[] = {
        {"762545766577", 5},      {"1432461761", 5},   {"16334457536445611", 2},
        {"55573371622271251", 4}, {"432663321443", 1}, {"6631455631223", 3},
    };
    for (const Case& c : cases) {
        for (ComputerLevel level : {ComputerMedium, ComputerHard, ComputerPerfect})
            for (uint64_t seed = 0; seed < Seeds; seed++)
                ASSERT_EQ(play(c.moves, level, seed).column + 1, c.block)
                    << c.moves << " " << computerLevelName(level) << " seed " << seed;
        int blocked = 0;
        for (uint64_t seed = 0; seed < Seeds; seed++)
            blocked += play(c.moves, ComputerEasy, seed).column + 1 == c.block;
        EXPECT_GT(blocked, 0) << "Easy sees some threats: " << c.moves;
        EXPECT_LT(blocked, Seeds) << "Easy misses some threats: " << c.moves;
    }
}

// Random games with coins coins where the side to move cannot win at once
// and has more than one move that does not hand the opponent a win.
std::vector<std::string> openPositions(int count, int coins, unsigned seed) {
    std::vector<std::string> out;
    while (static_cast<int>(out.size()) < count)
        for (const std::string& moves : randomGames(1, coins, seed++)) {
            const Position p = parsed(moves);
            const uint64_t safe = safeCells(p);
            if (!canWinNow(p) && (safe & (safe - 1))) out.push_back(moves);
        }
    return out;
}

TEST_F(ComputerPlayerTest, MediumAndAboveNeverHandOverAWin) {
    for (const std::string& moves : openPositions(12, 14, 7)) {
        const uint64_t safe = safeCells(parsed(moves));
        for (ComputerLevel level : {ComputerMedium, ComputerHard})
            for (uint64_t seed = 0; seed < 10; seed++) {
                const int column = play(moves, level, seed).column;
                ASSERT_GE(column, 0);
                EXPECT_TRUE(safe & columnMask(column)) << moves << " " << computerLevelName(level) << " seed " << seed;
            }
    }
}

TEST_F(ComputerPlayerTest, PerfectKeepsTheBestResult) {
    // The exact per-move scores come from the solver's own analysis, which
    // solver_test checks against plain minimax.
    Solver reference;
    initSolver(&reference, size_t{32} << 20);
    for (int coins : {16, 19, 22, 25, 28})
        for (const std::string& moves : openPositions(5, coins, static_cast<unsigned>(coins))) {
            const Position p = parsed(moves);
            const PositionAnalysis best = analysePosition(&reference, p);
            ASSERT_TRUE(best.finished);
            const ComputerMove m = play(moves, ComputerPerfect, 0);
            ASSERT_GE(m.column, 0) << moves;
            EXPECT_TRUE(best.bestColumns & (1u << m.column))
                << moves << ": played " << m.column + 1 << ", score " << best.score;
            EXPECT_TRUE(m.finished) << moves;
            EXPECT_EQ(m.scoreKind, ScoreExact) << moves;
            EXPECT_EQ(m.score, best.score) << moves;
        }
}

TEST_F(ComputerPlayerTest, SeedsVaryThePlayBelowPerfect) {
    const std::vector<std::string> positions = openPositions(10, 8, 11);
    for (ComputerLevel level : {ComputerEasy, ComputerMedium, ComputerHard}) {
        int varied = 0;
        for (const std::string& moves : positions) {
            std::set<int> columns;
            for (uint64_t seed = 0; seed < 16; seed++) columns.insert(play(moves, level, seed).column);
            varied += columns.size() > 1;
        }
        EXPECT_GE(varied, 3) << computerLevelName(level) << " plays the same whatever the seed";
    }
    // The same seed plays the same move (Hard's thinking depends on time,
    // so only the levels that never run out of it are compared).
    for (const std::string& moves : positions)
        for (ComputerLevel level : {ComputerEasy, ComputerMedium})
            EXPECT_EQ(play(moves, level, 99).column, play(moves, level, 99).column) << moves;
}

TEST_F(ComputerPlayerTest, CutShortStillPlaysALegalMove) {
    // Two coins: Perfect would think for minutes; the flag is already set.
    std::atomic<bool> cancel{true};
    SearchLimits limits;
    limits.cancel = &cancel;
    for (ComputerLevel level : Levels) {
        const ComputerMove m = chooseComputerMove(&solver, parsed("44"), level, 1, limits);
        ASSERT_GE(m.column, 0) << computerLevelName(level);
        EXPECT_LT(m.column, BoardColumns);
        EXPECT_FALSE(m.finished) << computerLevelName(level);
    }
    // A full board has no move; no solver at all is fine for every level.
    const std::string full = drawnGameMoves();
    for (ComputerLevel level : Levels) EXPECT_EQ(chooseComputerMove(nullptr, parsed(full), level, 1).column, -1);
    for (ComputerLevel level : Levels) EXPECT_GE(chooseComputerMove(nullptr, parsed("445566"), level, 1).column, 0);
}

TEST_F(ComputerPlayerTest, ABudgetOfPositionsIsTheCallersLimitToo) {
    // Hard stops its deep search on its own clock and calls the move
    // finished; a budget of positions that ends the search is the caller's
    // limit, as a deadline is. Red to move: never a book position.
    const Position p = parsed("4453");
    BookMove book;
    ASSERT_FALSE(findBookMove(p, &book));
    SearchLimits budget;
    budget.nodeBudget = 1000;
    const ComputerMove cut = chooseComputerMove(&solver, p, ComputerHard, 1, budget);
    EXPECT_GE(cut.column, 0);
    EXPECT_FALSE(cut.finished);
    EXPECT_TRUE(chooseComputerMove(&solver, p, ComputerHard, 1).finished);
}

}  // namespace
