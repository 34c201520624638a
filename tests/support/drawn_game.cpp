#include "tests/support/drawn_game.h"

#include "rules/board.h"

// Pairs of columns alternate colour, and every row flips the pattern: no
// row, column or diagonal has three of a colour in a row.
static Cell targetCell(int column, int row) { return (column / 2 + row) % 2 ? CellRed : CellBlue; }

// Depth-first: at each move, any column whose next cell wants the mover's
// colour. Every prefix of the target board is free of fours because the
// whole board is.
static bool search(int heights[BoardColumns], int move, std::vector<int>& out) {
    if (move == BoardCells) return true;
    const Cell mover = move % 2 ? CellBlue : CellRed;
    for (int c = 0; c < BoardColumns; c++) {
        if (heights[c] == BoardRows || targetCell(c, heights[c]) != mover) continue;
        heights[c]++;
        out.push_back(c);
        if (search(heights, move + 1, out)) return true;
        out.pop_back();
        heights[c]--;
    }
    return false;
}

std::vector<int> drawnGameColumns() {
    int heights[BoardColumns] = {};
    std::vector<int> columns;
    search(heights, 0, columns);
    return columns;
}
