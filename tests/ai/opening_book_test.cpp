// The opening book compiled in: every line a position with blue to move and
// a legal reply that hands red no immediate win, found again in either
// mirror image, and (for the lines late enough to check quickly) a reply
// the solver agrees with.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ai/opening_book.h"
#include "ai/solver.h"
#include "rules/position.h"
#include "tests/ai/positions.h"

namespace {

std::string mirrored(const std::string& moves) {
    std::string m = moves;
    for (char& ch : m) ch = static_cast<char>('1' + '7' - ch);
    return m;
}

TEST(OpeningBook, EveryLineIsBluesLegalReply) {
    size_t count = 0;
    const BookLine* lines = bookLines(&count);
    for (size_t i = 0; i < count; i++) {
        const BookLine& line = lines[i];
        const std::string moves = line.moves;
        const Position p = parsed(moves);
        EXPECT_EQ(p.moves % 2, 1) << "blue to move: " << moves;
        ASSERT_GE(line.reply, 1) << moves;
        ASSERT_LE(line.reply, 7) << moves;
        EXPECT_TRUE(canPlayColumn(p, line.reply - 1)) << moves;
        if (!canWinNow(p) && safeCells(p)) {
            EXPECT_TRUE(safeCells(p) & columnMask(line.reply - 1)) << "hands red a win: " << moves;
        }
        if (line.exact) {
            EXPECT_GE(line.score, minScore(p)) << moves;
            EXPECT_LE(line.score, maxScore(p)) << moves;
        } else {
            EXPECT_GE(line.score, -1) << moves;
            EXPECT_LE(line.score, 1) << moves;
        }
        // Found as written and in the mirror, with the reply mirrored.
        BookMove m;
        ASSERT_TRUE(findBookMove(p, &m)) << moves;
        EXPECT_EQ(m.column, line.reply - 1) << moves;
        EXPECT_EQ(m.score, line.score) << moves;
        // A position that is its own mirror image (147: red on both edges)
        // has two equally good replies, and the book may give either.
        ASSERT_TRUE(findBookMove(parsed(mirrored(moves)), &m)) << moves;
        if (positionKey(p) == mirrorBits(positionKey(p))) {
            EXPECT_TRUE(m.column == line.reply - 1 || m.column == BoardColumns - line.reply) << moves;
        } else {
            EXPECT_EQ(m.column, BoardColumns - line.reply) << moves;
        }
    }
}

TEST(OpeningBook, LateLinesAgreeWithTheSolver) {
    Solver solver;
    initSolver(&solver, size_t{32} << 20);
    size_t count = 0;
    const BookLine* lines = bookLines(&count);
    int checked = 0;
    for (size_t i = 0; i < count && checked < 40; i++) {
        const Position p = parsed(lines[i].moves);
        if (p.moves < 17 || !lines[i].exact) continue;  // earlier ones take the solver too long here
        const PositionAnalysis a = analysePosition(&solver, p);
        EXPECT_EQ(a.score, lines[i].score) << lines[i].moves;
        EXPECT_TRUE(a.bestColumns & (1u << (lines[i].reply - 1))) << lines[i].moves;
        checked++;
    }
}

TEST(OpeningBook, HoldsOnlyBluesPositions) {
    BookMove m;
    EXPECT_FALSE(findBookMove(Position{}, &m)) << "red to move on the empty board";
    EXPECT_FALSE(findBookMove(parsed("44"), &m));
    EXPECT_FALSE(findBookMove(parsed("7617235333524432141471221775"), &m));
}

}  // namespace
