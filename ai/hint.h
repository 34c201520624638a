// The hint: the best column for the side to move, found by the computer
// opponent's Perfect level on a thread of its own (thinker.h), so that no
// frame waits for it. One hint is thought about at a time. Engine-free.
//
// The owner's thread (the game's main thread) makes every call.
#pragma once
#include "rules/board.h"

// Starts thinking about mover's best column on board (copied); a hint still
// being thought about is dropped.
void askHint(const Board* board, Cell mover);
// The column, once the hint is ready, if board and mover are still what it
// was asked for (else the answer is dropped); -1 otherwise. Each answer is
// given once.
int takeHint(const Board* board, Cell mover);
// Drops the hint being thought about, if any.
void dropHint();
// Whether a hint is being thought about.
bool hintPending();
