// A position as text, the way rowdrop-solve writes it and a player copies
// and pastes it: the columns played from the empty board, red first, as
// digits '1' (leftmost) to '7'. Pasted text comes from outside the game, so
// its reader checks everything. Engine-free; safe on any thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "rules/move_history.h"
#include "rules/position.h"

// What reading pasted text found.
enum PositionTextRead : uint8_t {
    PositionTextValid,         // a position whose game goes on
    PositionTextEmpty,         // nothing but whitespace, or nothing at all
    PositionTextBadCharacter,  // a character other than the digits 1 to 7 between the digits
    PositionTextColumnFull,    // a seventh coin in a column
    PositionTextFinished,      // four in a row, or a full board: nothing left to play
};

// The columns of a position read from text, and the position they make.
struct PositionText {
    MoveHistory moves;   // the columns played, 0 = leftmost
    Position position;   // after every move, with the side to move
    int badColumn = -1;  // PositionTextColumnFull: the column (0 = leftmost) that had no room; else -1
};

// Reads text[0..length): whitespace (space, tab, line ends) around the
// digits is ignored, inside them it is not. On anything but
// PositionTextValid, out holds nothing of use.
PositionTextRead readPositionText(const char* text, size_t length, PositionText* out);

// The moves as digits, zero-terminated, into out (room for BoardCells + 1
// bytes).
void writePositionText(const MoveHistory* moves, char out[BoardCells + 1]);
