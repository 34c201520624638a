#include "rules/board.h"

bool checkWin(const Board* board, int column, int row, Cell mover) {
    // Diagonal, anti-diagonal, vertical, horizontal.
    static const int directions[4][2] = {{1, 1}, {1, -1}, {0, 1}, {1, 0}};
    for (const auto& d : directions) {
        int run = 0;
        for (int k = -3; k <= 3; k++) {
            const int c = column + k * d[0], r = row + k * d[1];
            if (c < 0 || c >= BoardColumns || r < 0 || r >= BoardRows) continue;
            run = boardCell(board, c, r) == mover ? run + 1 : 0;
            if (run == 4) return true;
        }
    }
    return false;
}

int lowestEmptyRow(const Board* board, int column) {
    if (column < 0 || column >= BoardColumns) return -1;
    for (int r = 0; r < BoardRows; r++)
        if (boardCell(board, column, r) == CellEmpty) return r;
    return -1;
}

int dropIntoColumn(Board* board, int column, Cell mover) {
    const int row = lowestEmptyRow(board, column);
    if (row >= 0) board->cells[cellIndex(column, row)] = mover;
    return row;
}

bool boardFull(const Board* board) {
    for (Cell cell : board->cells)
        if (cell == CellEmpty) return false;
    return true;
}
