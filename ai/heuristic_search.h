// A depth-limited search with a static evaluation: the levels below
// Perfect think with it, and Perfect keeps its answer in hand in case the
// exact solver runs out of time. Engine-free; pure functions of their
// arguments, safe on any thread.
#pragma once
#include <cstdint>

#include "ai/solver.h"
#include "rules/position.h"

// Values for the side to move. Wins and losses found by the search are
// beyond HeuristicWin; the evaluation of an open position stays well inside.
constexpr int HeuristicWin = 100000;
constexpr int HeuristicInfinity = 1000000;  // beyond every value

// The static evaluation of a position for the side to move: lines of four
// still open to one side, weighted by how many coins they hold, and the
// cells that would complete four, weighted by whether they are likely to be
// reached (red gains from them on the odd rows counted from the bottom,
// blue on the even rows).
int evaluatePosition(const Position& position);

struct HeuristicSearch {
    int depth = 0;                   // the deepest depth completed (0: none; moves are then ordered by threats)
    int values[BoardColumns] = {};   // value of each column's move for the side to move (see margin)
    bool valued[BoardColumns] = {};  // the column can be played (full columns have no value)
    int column = -1;                 // the best column found (-1: the board is full)
    int value = 0;                   // its value
    bool finished = false;           // every depth up to maxDepth completed; false: the limits cut it
    uint64_t nodes = 0;              // positions searched (what the limits' nodeBudget counts)
};

// Iterative deepening from depth 1 to maxDepth, keeping the values of the
// deepest depth completed. A move that wins at once is always taken; moves
// that hand the opponent a win at once are valued as losses. Gives up when
// the limits say so (then the previous depth's values stand). Values within
// margin of the best are exact; a value further below is only an upper
// bound (the default margin makes every value exact, at a cost).
HeuristicSearch searchHeuristic(const Position& position, int maxDepth, const SearchLimits& limits = {},
                                int margin = HeuristicInfinity);
