// The exact solver: the game-theoretic score of a position with perfect play
// by both sides. Engine-free; the game, the lobby server's computer players,
// rowdrop-solve and the opening-book tool all use it.
//
// Score, for the side to move: a win scores 22 minus the number of coins
// the winner has placed when the game ends (winning with its 4th coin is
// 18, with its 21st and last is 1), a loss the negative of the opponent's
// winning score, a draw 0. Higher is better for the side to move; the best
// score prefers the fastest win and the slowest loss.
//
// Threads: a Solver belongs to one thread at a time (it holds the running
// search's state). Another thread may only set the cancel flag named in
// SearchLimits. Solvers that share one table (shareSolverTable) may search
// at the same time on threads of their own: each entry is read and written
// whole, so a search sees an entry or its replacement, never a mix of both.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "rules/position.h"

using SolverClock = std::chrono::steady_clock;

// When a search must give up. A search checks these every few thousand
// positions and then returns at once, saying that it did not finish.
struct SearchLimits {
    const std::atomic<bool>* cancel = nullptr;                          // another thread sets it to abandon the search
    SolverClock::time_point deadline = SolverClock::time_point::max();  // give up at this time
    uint64_t nodeBudget = 0;  // give up after this many positions (0: no budget)
};
// Whether limits end a search that has looked at nodes positions so far.
bool searchLimitsReached(const SearchLimits& limits, uint64_t nodes);

// The transposition table: what the searches remember of the positions
// they met, in a layout that is solver.cpp's own. Made by initSolver; the
// Solvers that share it (shareSolverTable) keep it alive.
struct SolverTable;

// A solver and its transposition table. Made by initSolver, which allocates
// the table; the table's memory goes with the last record that uses it.
struct Solver {
    std::shared_ptr<SolverTable> table;  // null until initSolver or shareSolverTable
    uint64_t nodes = 0;                  // positions searched since initSolver (a running count)
    // The search under way, set by each call.
    SearchLimits limits;       // when to give up
    uint64_t searchStart = 0;  // nodes when it began
    uint64_t nextCheck = 0;    // nodes at which the limits are looked at next
    bool stopped = false;      // the limits ended the search: its result means nothing
};

// The smallest table initSolver makes (2 MB); smaller requests get it.
constexpr size_t SolverMinTableBytes = size_t{2} << 20;

// Allocates a table of at most tableBytes (rounded down to a power of two,
// at least SolverMinTableBytes) and clears the counters. Larger
// tables help the long searches of early positions: 16 MB is plenty for a
// computer player, the book tool uses gigabytes.
void initSolver(Solver* solver, size_t tableBytes);
// Forgets everything the table remembers (its size stays). No other
// Solver may be searching the same table meanwhile.
void clearSolverTable(Solver* solver);
// Makes solver search with from's table, from now on, and clears its
// counters: what one learns, the others use.
void shareSolverTable(Solver* solver, const Solver& from);
// Whether solver has a table to search with (initSolver made one, or
// shareSolverTable gave it one).
bool solverHasTable(const Solver& solver);
// The size of solver's table in bytes; 0 without one.
size_t solverTableBytes(const Solver& solver);

struct SolveResult {
    int score = 0;          // see the convention above; for solveOutcome -1, 0 or 1
    bool finished = false;  // false: the limits ended the search and score means nothing
};

// The exact score of a position whose game is not over. Positions with many
// empty cells can take minutes (the empty board far more).
SolveResult solvePosition(Solver* solver, const Position& position, const SearchLimits& limits = {});
// Only the outcome: 1 when the side to move wins, 0 draw, -1 loss. Much
// faster than the exact score early in the game.
SolveResult solveOutcome(Solver* solver, const Position& position, const SearchLimits& limits = {});
// The exact score, knowing that it lies within [lower, upper] (for example
// the outcomeScoreRange of solveOutcome's answer). A wrong range gives a
// wrong score.
SolveResult solveWithin(Solver* solver, const Position& position, int lower, int upper,
                        const SearchLimits& limits = {});
// Where the exact score lies, knowing the outcome (1, 0 or -1, as
// solveOutcome gives it): a win scores at least 1, a loss at most -1, a
// draw 0.
struct ScoreRange {
    int lower = 0;  // the score is at least this
    int upper = 0;  // and at most this
};
ScoreRange outcomeScoreRange(const Position& position, int outcome);

// Whether playing column (which must be playable) gives the side to move at
// least target. finished false: the limits ended the test.
struct MoveTest {
    bool reaches = false;
    bool finished = false;
};
MoveTest testMove(Solver* solver, const Position& position, int column, int target, const SearchLimits& limits = {});

// The columns worth trying first, best first: a winning move, else the moves
// that do not hand the opponent an immediate win (all moves when every move
// does), ordered by centre and the threats they make. count columns.
struct ColumnOrder {
    int columns[BoardColumns] = {};  // column numbers, 0 = leftmost
    int count = 0;                   // how many are listed
};
ColumnOrder orderColumns(const Position& position);

// Score and best moves: score for the side to move and a bit (1 << column)
// for every column whose move reaches it (the digits rowdrop-solve prints).
// A full board has score 0 and no columns.
struct PositionAnalysis {
    int score = 0;
    uint8_t bestColumns = 0;
    bool finished = false;  // false: the limits ended the analysis
};
PositionAnalysis analysePosition(Solver* solver, const Position& position, const SearchLimits& limits = {});
// The same, knowing the score already (for example from the opening book):
// only the moves are tested.
PositionAnalysis analyseWithScore(Solver* solver, const Position& position, int score, const SearchLimits& limits = {});
