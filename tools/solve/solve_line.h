// rowdrop-solve's work on one line of input, apart from reading and
// writing, so that tests and the fuzz target drive the same code.
#pragma once
#include <string>
#include <string_view>

#include "ai/solver.h"
#include "rules/position.h"

// A line as read: one '\r' at its end is dropped (text written on Windows).
// valid when it holds only the digits '1' to '7', no column gets a seventh
// coin and no move completes four in a row; position is then the position
// it names. An empty line names the empty board.
struct PositionLine {
    std::string_view text;  // the line without its '\r'
    bool valid = false;
    Position position;
};
PositionLine readPositionLine(std::string_view line);

// The output line for a valid position (without the newline): the text, its
// score for the side to move and the digits of every column reaching it,
// or "-" when the board is full; for an invalid one the text and
// "invalid". Returns false only when the limits ended the solving.
bool analyseLine(Solver* solver, const PositionLine& line, std::string* out, const SearchLimits& limits = {});
