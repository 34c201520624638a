/*
 * Keeps only each move's column; the mover follows from whether the count is even, and the row
 * from the board. Undoing therefore needs the board in step with the history.
 */
#include "rules/move_history.h"

Cell moverAfter(const MoveHistory* moves) { return moves->count % 2 == 0 ? CellRed : CellBlue; }

void recordMove(MoveHistory* moves, int column) {
    if (moves->count >= BoardCells || column < 0 || column >= BoardColumns) return;
    moves->columns[moves->count++] = static_cast<uint8_t>(column);
}

int movesToUndo(const MoveHistory* moves, Cell computer) {
    for (int n = 1; n <= moves->count; n++) {
        // With 4 moves and a blue computer, n = 1 is move index 3, blue, and n = 2 is index 2,
        // red, so 2 is returned.
        const Cell mover = (moves->count - n) % 2 == 0 ? CellRed : CellBlue;
        if (mover != computer) return n;
    }
    return 0;
}

bool takeBackMove(MoveHistory* moves, Board* board, int* column, int* row) {
    if (moves->count <= 0) return false;
    const int c = moves->columns[moves->count - 1];
    // The last move's coin is the top one of its column.
    const int empty = lowestEmptyRow(board, c);
    // A full column gives -1, so its top coin is in the top row.
    const int r = empty < 0 ? BoardRows - 1 : empty - 1;
    if (r < 0) return false;  // a board that never had the move
    board->cells[cellIndex(c, r)] = CellEmpty;
    moves->count--;
    *column = c;
    *row = r;
    return true;
}
