// The opening books compiled in, blue's and red's: every line a position
// with the book's side to move and a legal reply that hands the opponent no
// immediate win, found again in either mirror image; every position the
// opponent can reach up to the book's depth present; and (for the lines late
// enough to check quickly) a reply the solver agrees with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

const Cell Sides[] = {CellBlue, CellRed};
const char* sideName(Cell side) { return side == CellRed ? "red" : "blue"; }

TEST(OpeningBook, EveryLineIsItsSidesLegalReply) {
    for (Cell side : Sides) {
        size_t count = 0;
        const BookLine* lines = bookLines(side, &count);
        EXPECT_GT(count, 0u) << sideName(side);
        for (size_t i = 0; i < count; i++) {
            const BookLine& line = lines[i];
            const std::string moves = line.moves;
            const Position p = parsed(moves);
            EXPECT_EQ(p.moves % 2, side == CellBlue ? 1 : 0) << sideName(side) << " to move: " << moves;
            ASSERT_GE(line.reply, 1) << moves;
            ASSERT_LE(line.reply, 7) << moves;
            EXPECT_TRUE(canPlayColumn(p, line.reply - 1)) << moves;
            if (!canWinNow(p) && safeCells(p)) {
                EXPECT_TRUE(safeCells(p) & columnMask(line.reply - 1)) << "hands the opponent a win: " << moves;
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
            // A position that is its own mirror image (147: red on both
            // edges; the empty board) has two equally good replies, or one
            // in the middle, and the book may give either.
            ASSERT_TRUE(findBookMove(parsed(mirrored(moves)), &m)) << moves;
            if (positionKey(p) == mirrorBits(positionKey(p))) {
                EXPECT_TRUE(m.column == line.reply - 1 || m.column == BoardColumns - line.reply) << moves;
            } else {
                EXPECT_EQ(m.column, BoardColumns - line.reply) << moves;
            }
        }
    }
}

// Every position with up to depth coins that the opponent reaches against
// the book's side following the book is in the book. Returns how many.
int checkCovered(const Position& p, int depth, const std::string& moves) {
    BookMove m;
    if (!findBookMove(p, &m)) {
        ADD_FAILURE() << "not in the book: " << moves;
        return 0;
    }
    if (isWinningColumn(p, m.column)) return 1;
    Position after = p;
    playColumn(&after, m.column);
    int found = 1;
    for (int c = 0; c < BoardColumns; c++) {
        if (!canPlayColumn(after, c) || isWinningColumn(after, c)) continue;
        Position q = after;
        playColumn(&q, c);
        if (q.moves <= depth)
            found += checkCovered(q, depth, moves + static_cast<char>('1' + m.column) + static_cast<char>('1' + c));
    }
    return found;
}

TEST(OpeningBook, CoversEveryLineUpToItsDepth) {
    // Blue's book from each first move of red, red's from the empty board.
    int blue = 0;
    for (int c = 0; c < BoardColumns; c++) {
        Position p;
        playColumn(&p, c);
        blue += checkCovered(p, 5, std::string(1, static_cast<char>('1' + c)));
    }
    EXPECT_GT(blue, 7 * 49) << "each first move, each reply of red to blue's, and so on";
    const int red = checkCovered(Position{}, 6, "");
    EXPECT_GT(red, 7 * 49) << "blue's first replies, each reply of blue to red's, and so on";
}

TEST(OpeningBook, LateLinesAgreeWithTheSolver) {
    // The latest lines first: the solver settles those within a budget here
    // (the early ones take it minutes), and those it settles must agree.
    Solver solver;
    initSolver(&solver, size_t{32} << 20);
    SearchLimits limits;
    limits.nodeBudget = 3000000;
    for (Cell side : Sides) {
        size_t count = 0;
        const BookLine* lines = bookLines(side, &count);
        std::vector<const BookLine*> latest;
        for (size_t i = 0; i < count; i++)
            if (lines[i].exact) latest.push_back(&lines[i]);
        std::stable_sort(latest.begin(), latest.end(),
                         [](const BookLine* a, const BookLine* b) { return strlen(a->moves) > strlen(b->moves); });
        int checked = 0;
        for (size_t i = 0; i < latest.size() && checked < 20; i++) {
            const BookLine& line = *latest[i];
            const PositionAnalysis a = analysePosition(&solver, parsed(line.moves), limits);
            if (!a.finished) continue;
            EXPECT_EQ(a.score, line.score) << line.moves;
            EXPECT_TRUE(a.bestColumns & (1u << (line.reply - 1))) << line.moves;
            checked++;
        }
        EXPECT_EQ(checked, 20) << sideName(side);
    }
}

TEST(OpeningBook, RedOpensWithTheFastestWin) {
    BookMove m;
    ASSERT_TRUE(findBookMove(Position{}, &m)) << "the empty board, red to move";
    EXPECT_TRUE(m.exact);
    EXPECT_GT(m.score, 0) << "the first player wins with best play";
    // Not a position either side reaches by following its book.
    EXPECT_FALSE(findBookMove(parsed("7617235333524432141471221775"), &m));
}

}  // namespace
