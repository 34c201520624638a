// What every match screen shows of the board: the frame, the seven column
// arrows, the coin boxes, the one coin that falls and the marks on a
// winning line. The local match and the online match both use it; neither
// keeps rules here. Where each piece goes is the look's (game/ui/look.h).
#pragma once
#include "engine/base/list.h"
#include "game/ui/look.h"
#include "rules/board.h"

struct Box;

// What the board tells whoever listens (the sounds, the keys), which it
// knows nothing of. Owned by whoever adds it; either function may be null.
struct BoardViewHook {
    void (*coinRested)(void* context, int row) = nullptr;  // a coin came to rest in row (0 at the bottom)
    void (*cleared)(void* context) = nullptr;              // every coin is gone and none falls: a fresh board
    void* context = nullptr;                               // handed to both
};

// The board's boxes while a match screen shows them.
struct BoardView {
    // Every coin box on the board ("Coins": no index field, unordered).
    List coins = qnListMake("Coins", NoIndexField, false, 8, true);
    // The coin that is falling, or null.
    Box* fallingCoin = nullptr;
    // The y at which the falling coin stops.
    double fallTarget = 0.0;
    // The row of the cell it stops in (0 at the bottom).
    int fallRow = 0;
    // The mark on each coin of a winning line, by cell index (rules/board.h's
    // cellIndex); null where there is none.
    Box* winMarks[BoardCells] = {};
    // Cells whose marks wait for the falling coin to come to rest.
    CellSet waitingMarks = 0;
    // One arrow per column, in column order; null while no match screen
    // has them.
    Box* columnArrows[BoardColumns] = {};
    // The frame's pieces in the order of BoardFrame; null while not built.
    Box* framePieces[FramePieceCount] = {};
    // The BoardViewHooks added, called in the order they were added ("Board
    // View Hooks": no index field, ordered).
    List hooks = qnListMake("Board View Hooks", NoIndexField, true, 2, true);
};

// One board for the whole run: the arrows' clicks get only their box, and
// the keys' per-frame look (an engine hook without a user pointer) reads it.
extern BoardView boardView;

// From now on the hook hears of every coin that comes to rest and every
// fresh board, until it is removed. A hook's call adds or removes no hook.
void addBoardViewHook(BoardViewHook* hook);
void removeBoardViewHook(BoardViewHook* hook);

// The 58 frame pieces of BoardFrame at FrameZ (in front of the coins,
// which show through the squares' holes).
void buildBoardFrame();
void showBoardFrame(bool visible);
void destroyBoardFrame();

// The seven arrows at the top, each showing the red coin under the pointer
// and calling onClick when clicked.
void createColumnArrows(void (*onClick)(Box* arrow));
void destroyColumnArrows();
// The column of an arrow, or -1 for any other box.
int arrowColumn(const Box* arrow);
// Every arrow shows this coin under the pointer.
void setArrowsCoin(bool blue);
// Every arrow shows only itself under the pointer: no coin is offered.
void clearArrowsCoin();
void showColumnArrows(bool visible);
bool anyArrowVisible();

const char* coinImage(bool blue);
// A coin box above column that falls to row. It becomes the falling coin;
// a coin still falling comes to rest in its cell at once (the hooks hear of
// it).
Box* addCoin(int column, int row, bool blue);
// Destroys every coin box and every mark; no coin falls any more. A fresh
// board: the hooks hear of it.
void clearCoins();
// Destroys the coin added last (a move taken back), which must not be
// falling, and every mark: a line it completed is broken.
void removeLastCoin();

// Marks the coins of cells (as winningCells gives them) with a gold ring
// each, from the moment the falling coin, if any, comes to rest. Marks
// already shown stay.
void markWinningLine(CellSet cells);
// Destroys every mark, and those still waiting for the falling coin.
void clearWinningLine();
// The fall step, once per frame after the frame step: the falling coin moves
// down by 4 window heights per second of the last frame, and stops exactly
// at its target, where it comes to rest (the hooks hear of it).
void advanceFallingCoin();

// A coin box already at rest in its cell (a position set up at once): no
// fall, and the hooks hear nothing. Added after the others, like a drop.
Box* placeRestingCoin(int column, int row, bool blue);
// Shows the first count coins in the order they were added and hides the
// rest (a review of the moves); a count past the last shows them all. The
// winning line's marks show only with every coin.
void showFirstCoins(uint64_t count);
