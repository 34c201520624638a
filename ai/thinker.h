// Thinking about a computer move without making anyone wait: one
// chooseComputerMove at a time on a thread of its own, polled by its owner
// each frame (the game) or each loop round (the lobby server's computer
// players). Engine-free.
//
// Ownership and threads: the owner creates a Thinker, and only the owner's
// thread calls the functions below; none of them waits for the thinking.
// The thinking thread shares what it works on with the Thinker, so a move
// that is dropped, or a Thinker destroyed while its thread still thinks,
// leaves that thread to notice the cancellation and free what it used on its
// own (within a fraction of a millisecond of search).
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ai/computer_player.h"
#include "rules/board.h"
#include "rules/position.h"

struct ThinkerJob;  // what one thinking thread shares with its Thinker (thinker.cpp)

// Letting a Thinker go drops its thinking (the destructor calls dropThinking).
struct Thinker {
    size_t tableBytes = ComputerTableBytes;  // the size of table each Solver gets
    std::shared_ptr<Solver> solver;          // kept between moves while no thread uses it; made on first use
    std::shared_ptr<ThinkerJob> job;         // the move being thought about or waiting; null when idle

    Thinker() = default;
    Thinker(const Thinker&) = delete;
    Thinker& operator=(const Thinker&) = delete;
    ~Thinker();
};

// Starts thinking about level's move for the side to move in position; the
// thinking ends by time (counted from now: the level's own
// computerThinkingTime is the usual value) with the best move found so
// far. A move still being thought about is dropped first.
void startThinking(Thinker* thinker, const Position& position, ComputerLevel level, uint64_t seed,
                   std::chrono::milliseconds time);
// The same for board with mover (CellRed or CellBlue) to move; the board is
// copied, so it may change at once.
void startBoardThinking(Thinker* thinker, const Board* board, uint8_t mover, ComputerLevel level, uint64_t seed,
                        std::chrono::milliseconds time);

// Whether a move is being thought about or waits to be taken.
bool thinkerBusy(const Thinker* thinker);

// The move, once it is ready: true exactly once per startThinking, with the
// move and how long the thinking took (tookTime may be null). False while
// the thinking goes on and when nothing was started.
bool takeThinkerMove(Thinker* thinker, ComputerMove* move, std::chrono::microseconds* tookTime);

// Drops the move being thought about, if any (the match ended, the player
// left). Returns at once.
void dropThinking(Thinker* thinker);

// How many thinking threads are still running in the process, dropped ones
// included: for tests and for a clean exit.
int runningThinkers();
