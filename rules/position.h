// A board position as two bitboards, for the solver and the computer levels.
// No engine dependency: the game and the lobby server share it.
//
// Bit layout: column c (0 = leftmost) owns bits 7c to 7c + 6; bit 7c + r is
// row r (0 = bottom). The seventh bit of each column is a sentinel that is
// never set, so that shifting a run of stones never carries into the next
// column and "the lowest empty cell of every column" is one addition.
//
// Everything here is a value type and a pure function: safe on any thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "rules/board.h"

constexpr int PositionColumnBits = BoardRows + 1;

// Bottom cell of every column.
constexpr uint64_t bottomRowMask() {
    uint64_t mask = 0;
    for (int c = 0; c < BoardColumns; c++) mask |= uint64_t{1} << (c * PositionColumnBits);
    return mask;
}
constexpr uint64_t BottomRowMask = bottomRowMask();
// Every playable cell (no sentinels).
constexpr uint64_t PlayableMask = BottomRowMask * ((uint64_t{1} << BoardRows) - 1);

constexpr uint64_t columnMask(int column) { return ((uint64_t{1} << BoardRows) - 1) << (column * PositionColumnBits); }
constexpr uint64_t topCellMask(int column) { return uint64_t{1} << (BoardRows - 1 + column * PositionColumnBits); }
constexpr uint64_t bottomCellMask(int column) { return uint64_t{1} << (column * PositionColumnBits); }

struct Position {
    uint64_t mover = 0;   // stones of the side to move
    uint64_t stones = 0;  // every stone on the board, both colours
    int moves = 0;        // coins played so far (red moves when even)
};

inline bool canPlayColumn(const Position& p, int column) { return (p.stones & topCellMask(column)) == 0; }

// The cell a coin dropped into column would take (one bit), 0 when full.
inline uint64_t landingCell(const Position& p, int column) {
    return (p.stones + bottomCellMask(column)) & columnMask(column);
}

// Plays one cell (a bit of possibleCells) for the side to move; the other
// side moves next.
inline void playCell(Position* p, uint64_t cell) {
    p->mover ^= p->stones;
    p->stones |= cell;
    p->moves++;
}
inline void playColumn(Position* p, int column) { playCell(p, landingCell(*p, column)); }

// The lowest empty cell of every column that is not full.
inline uint64_t possibleCells(const Position& p) { return (p.stones + BottomRowMask) & PlayableMask; }

// Every empty cell that would complete four in a row for the stones in own
// (whether or not it can be played now). Each line is found with shifts: a
// cell wins when three stones follow it, precede it or surround it in one
// of the four directions.
inline uint64_t winningCells(uint64_t own, uint64_t stones) {
    // Vertical: only three below can complete.
    uint64_t r = (own << 1) & (own << 2) & (own << 3);
    // Horizontal (shift by a column), then the two diagonals.
    constexpr int Shifts[3] = {PositionColumnBits, PositionColumnBits - 1, PositionColumnBits + 1};
    for (int s : Shifts) {
        uint64_t pair = (own << s) & (own << 2 * s);
        r |= pair & (own << 3 * s);
        r |= pair & (own >> s);
        pair = (own >> s) & (own >> 2 * s);
        r |= pair & (own << s);
        r |= pair & (own >> 3 * s);
    }
    return r & (PlayableMask ^ stones);
}
inline uint64_t moverWinningCells(const Position& p) { return winningCells(p.mover, p.stones); }
inline uint64_t opponentWinningCells(const Position& p) { return winningCells(p.mover ^ p.stones, p.stones); }

// Whether the side to move completes four in a row by playing column.
inline bool isWinningColumn(const Position& p, int column) {
    return (moverWinningCells(p) & landingCell(p, column)) != 0;
}
inline bool canWinNow(const Position& p) { return (moverWinningCells(p) & possibleCells(p)) != 0; }

// The moves that do not let the opponent win at once: a forced block when
// the opponent threatens one cell, nothing when it threatens two (the game
// is lost), and never a cell right under an opponent's winning cell. Only
// meaningful when the side to move cannot win at once.
inline uint64_t safeCells(const Position& p) {
    uint64_t possible = possibleCells(p);
    const uint64_t threats = opponentWinningCells(p);
    const uint64_t forced = possible & threats;
    if (forced) {
        if (forced & (forced - 1)) return 0;
        possible = forced;
    }
    return possible & ~(threats >> 1);
}

// The column of a single cell bit.
inline int cellColumn(uint64_t cell) { return __builtin_ctzll(cell) / PositionColumnBits; }

inline int countBits(uint64_t bits) {
    // Spelled out rather than __builtin_popcountll: without -mpopcnt that
    // becomes a library call in the solver's innermost loop.
    bits -= (bits >> 1) & 0x5555555555555555ULL;
    bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<int>((bits * 0x0101010101010101ULL) >> 56);
}

// A number that identifies the position (stones and side to move) among all
// positions: the mover's stones plus one bit above each column's top stone.
// Fits in 49 bits.
inline uint64_t positionKey(const Position& p) { return p.mover + p.stones + BottomRowMask; }

// The position a key names (the inverse of positionKey): above each column's
// top stone the key has its marker bit, below it the mover's stones.
inline Position positionFromKey(uint64_t key) {
    constexpr uint64_t ColumnBits = (uint64_t{1} << PositionColumnBits) - 1;
    Position p;
    for (int c = 0; c < BoardColumns; c++) {
        const uint64_t column = (key >> (c * PositionColumnBits)) & ColumnBits;
        const uint64_t below = column ? (uint64_t{1} << (63 - __builtin_clzll(column))) - 1 : 0;
        p.stones |= below << (c * PositionColumnBits);
        p.mover |= (column & below) << (c * PositionColumnBits);
    }
    p.moves = countBits(p.stones);
    return p;
}

// The position seen in a mirror (column c becomes column 6 - c).
inline uint64_t mirrorBits(uint64_t bits) {
    constexpr int W = PositionColumnBits;
    constexpr uint64_t C = (uint64_t{1} << W) - 1;  // one column
    return ((bits & C) << 6 * W) | ((bits & C << W) << 4 * W) | ((bits & C << 2 * W) << 2 * W) | (bits & C << 3 * W) |
           ((bits & C << 4 * W) >> 2 * W) | ((bits & C << 5 * W) >> 4 * W) | ((bits & C << 6 * W) >> 6 * W);
}
inline Position mirrorPosition(const Position& p) {
    return Position{mirrorBits(p.mover), mirrorBits(p.stones), p.moves};
}

// A position and its mirror image are the same game: both go under the
// smaller of their two keys, so whatever is remembered of one serves both.
struct CanonicalKey {
    uint64_t key = 0;       // the smaller of the position's key and its mirror image's
    bool mirrored = false;  // key is the mirror image's: columns under it are mirrored
};
inline CanonicalKey canonicalKey(const Position& p) {
    const uint64_t key = positionKey(p), mirror = mirrorBits(key);
    return mirror < key ? CanonicalKey{mirror, true} : CanonicalKey{key, false};
}
// A column of the position as seen under its canonical key, or back again
// (-1, no column, stays -1).
inline int canonicalColumn(int column, bool mirrored) {
    return mirrored && column >= 0 ? BoardColumns - 1 - column : column;
}

// Score bounds for the side to move (see solver.h for the convention): it
// cannot win before its next stone, nor lose before the opponent's next.
inline int maxScore(const Position& p) { return (BoardCells + 1 - p.moves) / 2; }
inline int minScore(const Position& p) { return -(BoardCells - p.moves) / 2; }

// The position of board, with mover (CellRed or CellBlue) to move. The number
// of moves is the number of coins; the board is taken as it is, whoever
// played which coin.
Position positionFromBoard(const Board* board, uint8_t mover);

// Reading a sequence of columns played from the empty board, red first, as
// digits '1' (leftmost) to '7'.
enum MovesParse : uint8_t {
    MovesValid,         // every move played; the game is not over
    MovesBadCharacter,  // a character other than '1' to '7'
    MovesColumnFull,    // a seventh coin in a column
    MovesGameOver,      // a move completed four in a row (nothing follows a win)
};
// Plays text[0..length) from the empty board into out. On anything but
// MovesValid, out holds the position before the offending move.
MovesParse parseMoves(const char* text, size_t length, Position* out);
