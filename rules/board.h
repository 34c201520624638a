// The four-in-a-row board and its rules. No engine dependency: the lobby
// server referees with this code and the local match plays with it.
#pragma once
#include <cstdint>

// What a cell holds: nothing or a player's coin.
enum Cell : uint8_t { CellEmpty = 0, CellRed = 1, CellBlue = 2 };

constexpr int BoardColumns = 7;
constexpr int BoardRows = 6;
constexpr int BoardCells = BoardColumns * BoardRows;

// Cell (column i, row r) is cells[r * 7 + i]; row 0 is the bottom row.
// A zeroed Board is empty.
struct Board {
    Cell cells[BoardCells] = {};  // every cell, empty at first
};

inline int cellIndex(int column, int row) { return row * BoardColumns + column; }
inline Cell boardCell(const Board* board, int column, int row) { return board->cells[cellIndex(column, row)]; }

// A set of cells: bit cellIndex(column, row) for each cell in it. A board
// has 42 cells, so they fit in one word.
using CellSet = uint64_t;

// The cells of every run of four or more of mover's coins (CellRed or
// CellBlue) through (column, row), across, down and along both diagonals:
// the whole run, however long (a line of five gives five cells), and every
// line when one coin completes several. Empty (0) when there is none or the
// cell is off the board. Compares cells with mover, so the cell itself must
// already hold it.
CellSet winningCells(const Board* board, int column, int row, Cell mover);

// Whether mover has four or more in a row through (column, row): whether
// winningCells finds any.
bool checkWin(const Board* board, int column, int row, Cell mover);

// The lowest empty row of column, or -1 when the column is full or the
// column number is not 0 to 6.
int lowestEmptyRow(const Board* board, int column);

// Puts mover's coin into the lowest empty row of column and returns that
// row, or -1 (board unchanged) when the column is full or out of range.
int dropIntoColumn(Board* board, int column, Cell mover);

// Every cell taken.
bool boardFull(const Board* board);
