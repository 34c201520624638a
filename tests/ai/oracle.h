// An independent referee for the solver's tests: plain minimax over a cell
// array, no pruning, no table, no bitboards. Only for positions with few
// empty cells (it visits every line of play).
#pragma once
#include <string>

struct OracleResult {
    int score = 0;            // for the side to move, in the solver's convention
    std::string bestColumns;  // digits '1' to '7' of every column reaching it, ascending ("-": none)
};

// The position named by moves (digits '1' to '7', red first, valid).
OracleResult oracleSolve(const std::string& moves);
