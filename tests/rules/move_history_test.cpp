// The move record behind Undo: who is to move, how many moves Undo takes
// back between two people and against the computer on either side, and the
// board after taking them back.
#include <gtest/gtest.h>

#include <string>

#include "rules/move_history.h"

namespace {

// Bottom row first, rows split by '/': "R....../.......".
std::string boardText(const Board& b) {
    std::string text;
    for (int r = 0; r < BoardRows; r++) {
        if (r) text += '/';
        for (int c = 0; c < BoardColumns; c++) text += ".RB"[boardCell(&b, c, r)];
    }
    return text;
}

// Plays the columns (digits) in turn from the empty board, red first.
void play(const char* columns, Board* board, MoveHistory* moves) {
    for (const char* c = columns; *c; c++) {
        const int column = *c - '0';
        ASSERT_GE(dropIntoColumn(board, column, moverAfter(moves)), 0) << columns;
        recordMove(moves, column);
    }
}

struct UndoCase {
    const char* moves;  // columns played, red first
    Cell computer;      // the computer's colour, CellEmpty for two people
    int taken;          // moves Undo takes back
    const char* board;  // the board after taking them back
    Cell mover;         // to move afterwards
};

const char* const Empty = "......./......./......./......./......./.......";

const UndoCase UndoCases[] = {
    // Two people: always the last move, whoever made it.
    {"", CellEmpty, 0, Empty, CellRed},
    {"3", CellEmpty, 1, Empty, CellRed},
    {"34", CellEmpty, 1, "...R.../......./......./......./......./.......", CellBlue},
    {"333", CellEmpty, 1, "...R.../...B.../......./......./......./.......", CellRed},
    // Red's fourth coin in column 0 won: taking it back lets red play again.
    {"0101010", CellEmpty, 1, "RB...../RB...../RB...../......./......./.......", CellRed},
    // The computer plays blue: back to red's turn, past the computer's reply.
    {"", CellBlue, 0, Empty, CellRed},
    {"3", CellBlue, 1, Empty, CellRed},  // the computer is still to reply
    {"34", CellBlue, 2, Empty, CellRed},
    {"3456", CellBlue, 2, "...RB../......./......./......./......./.......", CellRed},
    {"0101010", CellBlue, 1, "RB...../RB...../RB...../......./......./.......", CellRed},   // red's win
    {"01010121", CellBlue, 2, "RB...../RB...../RB...../......./......./.......", CellRed},  // past blue's win
    // The computer plays red and opened: its opening move is not the person's.
    {"3", CellRed, 0, "...R.../......./......./......./......./.......", CellBlue},
    {"34", CellRed, 1, "...R.../......./......./......./......./.......", CellBlue},
    {"345", CellRed, 2, "...R.../......./......./......./......./.......", CellBlue},
    {"3456", CellRed, 1, "...RBR./......./......./......./......./.......", CellBlue},
};

class UndoTable : public testing::TestWithParam<UndoCase> {};

TEST_P(UndoTable, TakesBackUntilAPersonIsToMove) {
    const UndoCase& c = GetParam();
    Board board{};
    MoveHistory moves;
    ASSERT_NO_FATAL_FAILURE(play(c.moves, &board, &moves));
    const int taken = movesToUndo(&moves, c.computer);
    EXPECT_EQ(taken, c.taken);
    for (int i = 0; i < taken; i++) {
        int column = -1, row = -1;
        ASSERT_TRUE(takeBackMove(&moves, &board, &column, &row));
        EXPECT_EQ(column, c.moves[moves.count] - '0');
        EXPECT_EQ(boardCell(&board, column, row), CellEmpty);
        EXPECT_EQ(lowestEmptyRow(&board, column), row) << "the top coin of the column";
    }
    EXPECT_EQ(boardText(board), c.board);
    EXPECT_EQ(static_cast<int>(moverAfter(&moves)), static_cast<int>(c.mover));
    EXPECT_EQ(moves.count, static_cast<int>(std::string(c.moves).size()) - taken);
}

INSTANTIATE_TEST_SUITE_P(Sequences, UndoTable, testing::ValuesIn(UndoCases));

TEST(MoveHistory, AFullColumnGivesBackItsTopCoin) {
    Board board{};
    MoveHistory moves;
    ASSERT_NO_FATAL_FAILURE(play("333333", &board, &moves));
    int column = -1, row = -1;
    ASSERT_TRUE(takeBackMove(&moves, &board, &column, &row));
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(boardText(board), "...R.../...B.../...R.../...B.../...R.../.......");
}

TEST(MoveHistory, NothingToTakeBackChangesNothing) {
    Board board{};
    MoveHistory moves;
    int column = -1, row = -1;
    EXPECT_FALSE(takeBackMove(&moves, &board, &column, &row));
    // A record that does not match the board: its column is empty.
    recordMove(&moves, 2);
    EXPECT_FALSE(takeBackMove(&moves, &board, &column, &row));
    EXPECT_EQ(moves.count, 1);
    EXPECT_EQ(boardText(board), Empty);
}

TEST(MoveHistory, RecordsAtMostAFullBoardOfColumnsInRange) {
    MoveHistory moves;
    recordMove(&moves, -1);
    recordMove(&moves, BoardColumns);
    EXPECT_EQ(moves.count, 0);
    for (int i = 0; i < BoardCells + 3; i++) recordMove(&moves, i % BoardColumns);
    EXPECT_EQ(moves.count, BoardCells);
    EXPECT_EQ(moverAfter(&moves), CellRed);
}

}  // namespace
