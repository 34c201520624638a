// What every match screen shows of the board: the frame, the seven column
// arrows, the coin boxes and the one coin that falls. The local match and
// the online match both use it; neither keeps rules here.
#pragma once
#include "engine/base/list.h"
#include "game/rules.h"

struct Box;

// Every coin box on the board ("Coins": no index field, unordered).
extern List Coins;
// The coin that is falling, or null, and the y at which it stops.
extern Box* fallingCoin;
extern double fallTarget;
// One arrow per column, in column order; null while no match screen has
// them.
extern Box* columnArrows[BoardColumns];

// The 58 frame pieces: a square per cell, side pieces and corners, at z 64
// (in front of the coins, which show through the squares' holes).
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
void showColumnArrows(bool visible);
bool anyArrowVisible();

const char* coinImage(bool blue);
// A coin box above column that falls to row. It becomes the falling coin;
// a coin still falling comes to rest in its cell at once.
Box* addCoin(int column, int row, bool blue);
// Destroys every coin box; no coin falls any more.
void clearCoins();
// The fall step, once per frame after the frame step: the falling coin moves
// down by 4 window heights per second of the last frame, and stops exactly
// at its target.
void advanceFallingCoin();

// Where things are, window-relative (before the keep-aspect rule).
constexpr double boardCellX(int column) { return 0.15 + 0.1 * column; }
constexpr double boardCellY(int row) { return 0.7 - 0.1 * row; }
constexpr double arrowY = 0.1;
