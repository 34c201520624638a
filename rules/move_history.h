// The moves of a match in the order they were made, so that they can be
// taken back. No engine dependency: it sits beside the rules it undoes.
#pragma once
#include <cstdint>

#include "rules/board.h"

struct MoveHistory {
    uint8_t columns[BoardCells] = {};  // the column of each move, the first move first
    int count = 0;                     // moves made and not taken back
};

// Red moves first and the sides alternate, so the count says who is to move.
Cell moverAfter(const MoveHistory* moves);
// A move into column (0 to 6) was made. A board has room for BoardCells
// moves; a move beyond them is not recorded.
void recordMove(MoveHistory* moves, int column);

// How many of the last moves Undo takes back so that a person is to move
// again: the last one between two people; against the computer (playing
// computer: CellRed or CellBlue) as many as it takes to go back past the
// computer's reply to the person's own move (one while the computer is still
// to reply). 0 when nothing is to be taken back: no move yet, or only the
// computer's opening move.
int movesToUndo(const MoveHistory* moves, Cell computer);

// Takes the last move off the board: its cell becomes empty. Gives the
// column and the row its coin lay in; false (nothing changed) when no move
// is left or its column on the board is empty.
bool takeBackMove(MoveHistory* moves, Board* board, int* column, int* row);
