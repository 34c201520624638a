/*
 * Referees the board through cell lookups and scans. A drop asks lowestEmptyRow for its row before
 * it writes, and checkWin is only a test for a non-empty set from winningCells, so both agree on
 * what a win is.
 */
#include "rules/board.h"

// The range tests come first, so boardCell never indexes outside the board, and walks along a line
// simply stop at the edge.
static bool holds(const Board* board, int column, int row, Cell mover) {
    return column >= 0 && column < BoardColumns && row >= 0 && row < BoardRows &&
           boardCell(board, column, row) == mover;
}

CellSet winningCells(const Board* board, int column, int row, Cell mover) {
    // Diagonal, anti-diagonal, vertical, horizontal.
    static const int directions[4][2] = {{1, 1}, {1, -1}, {0, 1}, {1, 0}};
    // A run that passes beside the cell is not through it.
    if (!holds(board, column, row, mover)) return 0;
    CellSet cells = 0;
    for (const auto& d : directions) {
        // Back to the run's first coin, then along it past its last.
        int c = column, r = row;
        while (holds(board, c - d[0], r - d[1], mover)) {
            c -= d[0];
            r -= d[1];
        }
        CellSet run = 0;
        int length = 0;
        for (; holds(board, c, r, mover); c += d[0], r += d[1]) {
            // The one is widened to 64 bits before the shift because cell indices go up to 41.
            run |= CellSet{1} << cellIndex(c, r);
            length++;
        }
        // With coins in columns 1 to 4 of a row and column 3 asked about, the walk backs up to 1
        // and counts 4.
        if (length >= 4) cells |= run;
    }
    return cells;
}

bool checkWin(const Board* board, int column, int row, Cell mover) {
    return winningCells(board, column, row, mover) != 0;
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
