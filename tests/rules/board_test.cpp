// The board rules: wins in every direction wherever the new coin sits in its
// run, edges, gaps, full columns, the full board.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "rules/board.h"
#include "tests/support/drawn_game.h"

namespace {

// Board pictures: six lines, top row first, '.' empty, 'R' red, 'B' blue.
Board boardFromPicture(const std::vector<std::string>& lines) {
    // Starts out all empty. The picture must have six lines of seven characters, as nothing here
    // checks its size.
    Board b{};
    for (int line = 0; line < BoardRows; line++)
        for (int c = 0; c < BoardColumns; c++) {
            const char ch = lines[static_cast<size_t>(line)][static_cast<size_t>(c)];
            b.cells[cellIndex(c, BoardRows - 1 - line)] = ch == 'R' ? CellRed : ch == 'B' ? CellBlue : CellEmpty;
        }
    return b;
}

// An oracle that shares no code with checkWin: every line of four anywhere.
bool anyFour(const Board& b) {
    // Four directions are enough: the opposite ones would find the same lines from their other
    // end.
    const int dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (int c = 0; c < BoardColumns; c++)
        for (int r = 0; r < BoardRows; r++)
            for (const auto& d : dirs) {
                const int ec = c + 3 * d[0], er = r + 3 * d[1];
                // Skips a line whose fourth cell is off the board. Across, a start in column 3
                // ends in column 6 and fits; a start in column 4 would end in column 7.
                if (ec < 0 || ec >= BoardColumns || er < 0 || er >= BoardRows) continue;
                const Cell first = boardCell(&b, c, r);
                // Four empty cells are equal too, so an empty start must not count as a line.
                bool same = first != CellEmpty;
                for (int k = 1; k < 4 && same; k++) same = boardCell(&b, c + k * d[0], r + k * d[1]) == first;
                if (same) return true;
            }
    return false;
}

// The board before the move, the move itself, and what should follow. expectRow counts from the
// bottom, the other way round from the picture's lines.
struct DropCase {
    const char* what;
    std::vector<std::string> before;
    int column;
    Cell mover;
    int expectRow;
    bool expectWin;
};

// Each picture leaves out the coin about to fall. In "BRR.RBB" red drops into column 3 and joins
// columns 1, 2 and 4 to make four. The new coin sits at either end or inside the run, because a
// check that looks to one side only would pass some of these rows and miss others. In the last row
// four reds already lie in row 1, but the coin falls at column 0 of row 0 and has no part in them,
// so the move does not win.
const DropCase DropCases[] = {
    {"horizontal, new coin at the left end",
     {".......", ".......", ".......", ".......", ".......", ".RRRBBB"},
     0,
     CellRed,
     0,
     true},
    {"horizontal, new coin at the right end, touching the right edge",
     {".......", ".......", ".......", ".......", "...BBB.", "RBRRRBB"},
     6,
     CellBlue,
     1,
     true},
    {"horizontal, gap in the middle filled",
     {".......", ".......", ".......", ".......", ".......", "BRR.RBB"},
     3,
     CellRed,
     0,
     true},
    {"horizontal five by filling the middle",
     {".......", ".......", ".......", ".......", ".......", "BB.BB.R"},
     2,
     CellBlue,
     0,
     true},
    {"horizontal three is not four",
     {".......", ".......", ".......", ".......", ".......", "RR.BBB."},
     2,
     CellRed,
     0,
     false},
    {"the other colour's three is not the mover's four",
     {".......", ".......", ".......", ".......", ".......", "BBB...R"},
     3,
     CellRed,
     0,
     false},
    {"vertical, touching the bottom",
     {".......", ".......", ".......", "B......", "B......", "B......"},
     0,
     CellBlue,
     3,
     true},
    {"vertical, touching the top",
     {".......", "..R....", "..R....", "..R....", "..B....", "..B...."},
     2,
     CellRed,
     5,
     true},
    {"vertical broken by the other colour",
     {".......", ".......", "...R...", "...R...", "...B...", "...R..."},
     3,
     CellRed,
     4,
     false},
    {"diagonal, new coin at the top end",
     {".......", ".......", ".......", "..RB...", ".RBB...", "RBBR..."},
     3,
     CellRed,
     3,
     true},
    {"diagonal, new coin at the bottom end, run touching the top right",
     {"......B", ".....BR", "....BBB", "....RRB", "...BRBR", "...RBRR"},
     3,
     CellBlue,
     2,
     true},
    {"diagonal, gap in the middle filled",
     {".......", ".......", "....B..", "...BB..", "...BR..", ".BRRR.."},
     2,
     CellBlue,
     1,
     true},
    {"anti-diagonal, new coin at the top end, touching the left edge",
     {".......", ".......", ".......", "BR.....", "BBR....", "RBBR..."},
     0,
     CellRed,
     3,
     true},
    {"anti-diagonal, new coin at the bottom end",
     {".......", ".......", "B......", "RB.....", "RBB....", "RRR...."},
     3,
     CellBlue,
     0,
     true},
    {"anti-diagonal, new coin at the top end",
     {".......", ".......", ".......", ".RB....", ".BRB...", ".RRBB.."},
     1,
     CellBlue,
     3,
     true},
    {"anti-diagonal, gap in the middle filled, touching the right edge",
     {".......", ".......", "...R...", "...BR..", "...RB..", "...BBBR"},
     5,
     CellRed,
     1,
     true},
    {"a four further than three cells away does not count",
     {".......", ".......", ".......", ".......", "...RRRR", "...BBBB"},
     0,
     CellRed,
     0,
     false},
};

TEST(Rules, DropAndWinTable) {
    for (const DropCase& tc : DropCases) {
        SCOPED_TRACE(tc.what);
        Board b = boardFromPicture(tc.before);
        // The coin goes in first, as the win check expects to find it in its cell.
        const int row = dropIntoColumn(&b, tc.column, tc.mover);
        // Stops this test on a wrong row, since the lines below use the row to look up a cell.
        ASSERT_EQ(row, tc.expectRow);
        EXPECT_EQ(boardCell(&b, tc.column, row), tc.mover);
        EXPECT_EQ(checkWin(&b, tc.column, row, tc.mover), tc.expectWin);
        // Both functions must agree on each row: a win exactly when the set of winning cells is
        // not empty.
        EXPECT_EQ(winningCells(&b, tc.column, row, tc.mover) != 0, tc.expectWin);
    }
}

// The cells of a set as a picture like the boards': 'X' in the set.
std::vector<std::string> cellsPicture(CellSet cells) {
    // The bit of a cell is its cellIndex, row times seven plus column, so the top right cell is
    // bit 41 and the set needs more than 32 bits. The rows are turned over again to match the way
    // pictures are drawn.
    std::vector<std::string> lines(BoardRows, std::string(BoardColumns, '.'));
    for (int r = 0; r < BoardRows; r++)
        for (int c = 0; c < BoardColumns; c++)
            if (cells >> cellIndex(c, r) & 1)
                lines[static_cast<size_t>(BoardRows - 1 - r)][static_cast<size_t>(c)] = 'X';
    return lines;
}

// Like DropCase, but it expects the exact cells of the line instead of a yes or no.
struct LineCase {
    const char* what;
    std::vector<std::string> before;
    int column;
    Cell mover;
    std::vector<std::string> line;  // the cells winningCells gives after the drop, 'X'
};

// The set takes in the whole run and not just four of its cells: filling "BB.BB.R" with blue marks
// five, and filling "RRR.RRR" with red marks all seven. When one coin completes two lines, the set
// is both together. In the row "across and down" the coin lands in row 3, ending four across and
// four down; the two share that coin, so seven cells are marked.
const LineCase LineCases[] = {
    {"across, the new coin in the middle",
     {".......", ".......", ".......", ".......", ".......", "BRR.RBB"},
     3,
     CellRed,
     {".......", ".......", ".......", ".......", ".......", ".XXXX.."}},
    {"down, on the bottom three",
     {".......", ".......", ".......", "B......", "B......", "B......"},
     0,
     CellBlue,
     {".......", ".......", "X......", "X......", "X......", "X......"}},
    {"diagonal up to the right, the new coin at its top",
     {".......", ".......", ".......", "..RB...", ".RBB...", "RBBR..."},
     3,
     CellRed,
     {".......", ".......", "...X...", "..X....", ".X.....", "X......"}},
    {"diagonal down to the right, the new coin at its bottom",
     {".......", ".......", "B......", "RB.....", "RBB....", "RRR...."},
     3,
     CellBlue,
     {".......", ".......", "X......", ".X.....", "..X....", "...X..."}},
    {"a line of five, filled in the middle",
     {".......", ".......", ".......", ".......", ".......", "BB.BB.R"},
     2,
     CellBlue,
     {".......", ".......", ".......", ".......", ".......", "XXXXX.."}},
    {"the whole bottom row",
     {".......", ".......", ".......", ".......", ".......", "RRR.RRR"},
     3,
     CellRed,
     {".......", ".......", ".......", ".......", ".......", "XXXXXXX"}},
    {"two lines of one coin: across and down",
     {".......", ".......", "RRR....", "BBBR...", "BRBR...", "RBBR..."},
     3,
     CellRed,
     {".......", ".......", "XXXX...", "...X...", "...X...", "...X..."}},
    {"two lines of one coin: both diagonals",
     {".......", ".......", "R.....R", "BR...RB", "BBR.RBB", "RBB.BBR"},
     3,
     CellRed,
     {".......", ".......", "X.....X", ".X...X.", "..X.X..", "...X..."}},
    {"the other colour's runs beside the line are not marked",
     {".......", ".......", ".......", ".......", "RRR....", "BBB.RRR"},
     3,
     CellBlue,
     {".......", ".......", ".......", ".......", ".......", "XXXX..."}},
    {"no four: nothing",
     {".......", ".......", ".......", ".......", ".......", "RR.BBB."},
     2,
     CellRed,
     {".......", ".......", ".......", ".......", ".......", "......."}},
};

TEST(Rules, WinningCellsAreEveryRunOfFourOrMoreThroughTheCoin) {
    for (const LineCase& tc : LineCases) {
        SCOPED_TRACE(tc.what);
        Board b = boardFromPicture(tc.before);
        const int row = dropIntoColumn(&b, tc.column, tc.mover);
        // A full column would give -1, which is no row to ask about.
        ASSERT_GE(row, 0);
        // Compares the full picture, so a cell too many fails as surely as one missing.
        EXPECT_EQ(cellsPicture(winningCells(&b, tc.column, row, tc.mover)), tc.line);
    }
}

TEST(Rules, WinningCellsNeedTheMoversCoinInTheCellItself) {
    // Four red coins across, and the cells beside them.
    Board b = boardFromPicture({".......", ".......", ".......", ".......", ".......", "RRRR.B."});
    // Shows that the run does count when asked about with its own colour, so the zeros below come
    // from the cell or the colour and not from a board without a line.
    EXPECT_NE(winningCells(&b, 0, 0, CellRed), 0u);
    EXPECT_EQ(winningCells(&b, 0, 0, CellBlue), 0u);
    EXPECT_EQ(winningCells(&b, 4, 0, CellRed), 0u);  // empty, next to the run
    EXPECT_EQ(winningCells(&b, 5, 0, CellRed), 0u);  // the other colour
    EXPECT_EQ(winningCells(&b, 0, 1, CellRed), 0u);  // above the run
    // These cells lie just past each edge. Without a range check, column 7 of row 0 would give
    // index 7, which is column 0 of row 1, and row 6 would give index 42, one past the last cell.
    // The first pair names the type that the other braces then take.
    for (const auto& [c, r] : {std::pair{-1, 0}, {7, 0}, {0, -1}, {0, 6}}) {
        EXPECT_EQ(winningCells(&b, c, r, CellRed), 0u) << c << "," << r;
    }
}

TEST(Rules, CellIndexIsRowTimesSevenPlusColumn) {
    Board b{};
    EXPECT_EQ(dropIntoColumn(&b, 3, CellRed), 0);
    // Reads the array directly, which fixes the storage order itself: row 0, column 3 is index 3,
    // and the next coin in that column is 7 + 3 = 10.
    EXPECT_EQ(b.cells[3], CellRed);
    EXPECT_EQ(dropIntoColumn(&b, 3, CellBlue), 1);
    EXPECT_EQ(b.cells[10], CellBlue);
    // The last of the 42 cells: 5 * 7 + 6.
    EXPECT_EQ(cellIndex(6, 5), 41);
}

TEST(Rules, FullColumnTakesNoMoreCoins) {
    Board b{};
    for (int r = 0; r < BoardRows; r++) {
        // The row that is asked for and the row the coin then takes must be the same, from 0 at
        // the bottom up to 5.
        EXPECT_EQ(lowestEmptyRow(&b, 4), r);
        EXPECT_EQ(dropIntoColumn(&b, 4, r % 2 ? CellBlue : CellRed), r);
    }
    // Copied once the column is full, to show that a refused drop leaves every cell as it was.
    const Board before = b;
    EXPECT_EQ(lowestEmptyRow(&b, 4), -1);
    EXPECT_EQ(dropIntoColumn(&b, 4, CellRed), -1);
    EXPECT_EQ(0, memcmp(&before, &b, sizeof b));
    // Other columns stay playable; columns off the board never are.
    EXPECT_EQ(lowestEmptyRow(&b, 3), 0);
    EXPECT_EQ(lowestEmptyRow(&b, -1), -1);
    EXPECT_EQ(lowestEmptyRow(&b, 7), -1);
    EXPECT_EQ(dropIntoColumn(&b, 7, CellRed), -1);
    // One full column out of seven does not make the board full.
    EXPECT_FALSE(boardFull(&b));
}

TEST(Rules, LastCellCompletingFourIsAWin) {
    // Every cell but the top right is taken, with no four; the last coin
    // completes a diagonal.
    Board b = boardFromPicture({"RRBBRR.", "BBRRBRR", "RRBBRRB", "BBRRBBR", "RRBBRRB", "BBRRBBR"});
    // Checks the picture itself: a four already in it would make the win below prove nothing about
    // the last coin.
    ASSERT_FALSE(anyFour(b));
    ASSERT_FALSE(boardFull(&b));
    // The red coin lands in column 6, row 5, and completes the diagonal through column 5 row 4,
    // column 4 row 3 and column 3 row 2.
    const int row = dropIntoColumn(&b, 6, CellRed);
    ASSERT_EQ(row, 5);
    EXPECT_TRUE(boardFull(&b));
    // The board is full and won at the same time, so code that asks for a full board first would
    // take this win for a draw.
    EXPECT_TRUE(checkWin(&b, 6, row, CellRed));
    EXPECT_TRUE(anyFour(b));
}

TEST(Rules, DrawnGameFillsTheBoardWithNoFour) {
    const std::vector<int> columns = drawnGameColumns();
    // One move for each cell, 7 * 6. With the row checks below, this means that each column is
    // filled exactly.
    ASSERT_EQ(columns.size(), 42u);
    Board b{};
    for (size_t move = 0; move < columns.size(); move++) {
        // Red moves first, on the even moves, so each colour places 21 coins.
        const Cell mover = move % 2 ? CellBlue : CellRed;
        // Asked before every move: the board must not count as full while even one cell is free.
        EXPECT_FALSE(boardFull(&b));
        const int row = dropIntoColumn(&b, columns[move], mover);
        ASSERT_GE(row, 0) << "move " << move;
        // checkWin sees only lines through the newest coin, so it is asked after each move. The
        // search at the end goes over the finished board by its own method and must agree.
        EXPECT_FALSE(checkWin(&b, columns[move], row, mover)) << "move " << move;
    }
    EXPECT_TRUE(boardFull(&b));
    EXPECT_FALSE(anyFour(b));
}

}  // namespace
