// The computer's replies early in the game, worked out ahead of time with
// the solver (tools/book) and compiled in: positions with few coins take the
// solver minutes, so the computer never searches them while a player waits.
// Two books, one for each colour the computer plays: blue's covers every
// position that red can reach against a blue that follows it, red's the
// empty board and every position that blue can reach against a red that
// follows it; each up to its depth, and deeper lines where the solver is
// slow. Mirror images share one entry. Engine-free.
//
// Threads: any thread may call these; the first call builds the index (a
// few milliseconds) and later calls only read it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "rules/board.h"
#include "rules/position.h"

struct BookMove {
    int column = -1;     // the reply, 0 = leftmost
    int score = 0;       // exact score for the side to move (see solver.h), or the outcome -1, 0, 1 when not exact
    bool exact = false;  // score is exact, so the reply is the fastest win or slowest loss
};

// The book's reply to position, if it holds one.
bool findBookMove(const Position& position, BookMove* move);

// One line of a book's source (ai/opening_book_data.inc for blue,
// ai/opening_book_red_data.inc for red, written by tools/book): the position
// as the columns played ("4453", '1' = leftmost), the reply as a digit '1'
// to '7', the score and whether it is exact.
struct BookLine {
    const char* moves = nullptr;
    int reply = 0;
    int score = 0;
    bool exact = false;
};

// Every line compiled in of side's book (CellRed or CellBlue), and how many.
const BookLine* bookLines(Cell side, size_t* count);
