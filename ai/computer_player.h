// The computer opponent's move choice at four levels of strength. Engine-
// free: the game's offline opponent and the lobby server's computer players
// both call chooseComputerMove (usually through thinker.h, so that no frame
// or server loop waits for it).
//
// Threads: chooseComputerMove runs on the caller's thread and uses only its
// arguments (the Solver must not be used by another thread meanwhile) and
// the opening book, which any thread may read.
#pragma once
#include <chrono>
#include <cstdint>

#include "ai/computer_level.h"
#include "ai/solver.h"
#include "rules/board.h"
#include "rules/position.h"

// How long a level may think about one move: callers set their deadline
// this far ahead. The levels below Perfect stop well before it on their own.
std::chrono::milliseconds computerThinkingTime(ComputerLevel level);

// The size of transposition table a computer player should give its Solver.
constexpr size_t ComputerTableBytes = size_t{16} << 20;

enum ScoreKind : uint8_t {
    ScoreUnknown,  // the level did not solve the position
    ScoreOutcome,  // score is the outcome with perfect play: 1 win, 0 draw, -1 loss
    ScoreExact,    // score is exact (see solver.h)
};

struct ComputerMove {
    int column = -1;                     // the move, 0 = leftmost; -1 only when the board is full
    ScoreKind scoreKind = ScoreUnknown;  // what score says
    int score = 0;                       // for the side to move, the value the move keeps
    bool fromBook = false;               // a book (the opening books, the score book) gave the move
    bool finished = true;                // false: the limits ended the thinking; column is the best found so far
};

// The move of level for the side to move in position. seed varies the play
// of the levels below Perfect (callers seed from the clock; the same seed and
// position give the same move). solver is needed by Hard and Perfect (its
// table is kept from move to move, which speeds up the next moves of the
// same game); Easy and Medium accept nullptr. Within limits (a cancel flag,
// a deadline) the move always comes: when they cut the thinking short, the
// best move found so far.
ComputerMove chooseComputerMove(Solver* solver, const Position& position, ComputerLevel level, uint64_t seed,
                                const SearchLimits& limits = {});
// The same for a board with mover (CellRed or CellBlue) to move.
ComputerMove chooseBoardMove(Solver* solver, const Board* board, uint8_t mover, ComputerLevel level, uint64_t seed,
                             const SearchLimits& limits = {});
