// Reading the game's screen from a screenshot of its window, as a player
// sees it: where the board's cells, the column arrows and the buttons lie
// for the window's size, and what they show.
#pragma once
#include <string>

#include "tests/support/desktop.h"

// Window-relative places in pixels for a window of width x height.
struct WindowGeometry {
    int width = 1280, height = 720;

    int px(double x) const { return static_cast<int>(x * width); }
    int py(double y) const { return static_cast<int>(y * height); }
    // The keep-aspect rule (board pieces, arrows, coins): along the longer
    // side, squeezed toward the centre line.
    int squeezedX(double x) const;
    int squeezedY(double y) const;
    // Centres of a board cell (row 0 at the bottom) and of a column's arrow.
    int cellX(int column) const { return squeezedX(0.15 + 0.1 * column + 0.05); }
    int cellY(int row) const { return squeezedY(0.7 - 0.1 * row + 0.05); }
    int arrowY() const { return squeezedY(0.15); }
    // Half the side of the square looked at around a cell's centre.
    int probe() const;
};

WindowGeometry geometryOf(const Picture& p);

bool isRed(int r, int g, int b);
bool isBlue(int r, int g, int b);
bool isWhite(int r, int g, int b);
bool isButtonGrey(int r, int g, int b);  // a menu button's outline
bool isGold(int r, int g, int b);        // the board squares' outline
bool isArrowGold(int r, int g, int b);   // the column arrow's picture

// What a cell shows: 'R', 'B' or '.', from the pixels around its centre.
// A white text drawn over the board may cover part of the cell: the rest
// decides.
char cellShows(const Picture& p, int column, int row);
// The board, bottom row first, rows split by '/': "R....../.......".
std::string boardShown(const Picture& p);
// Whether a cell shows the gold ring of a winning line: gold all round the
// circle the ring's band runs along, where a result's white letters leave
// it uncovered (or behind the online result's grey veil).
bool cellMarked(const Picture& p, int column, int row);
// The ringed cells, laid out as boardShown: 'X' a ring, '.' none.
std::string marksShown(const Picture& p);
// What the arrow above a column shows while hovered: 'R' or 'B' (the coin
// a click drops), '.' otherwise.
char arrowShows(const Picture& p, int column);
// The arrow above a column is drawn (not hovered).
bool arrowVisible(const Picture& p, int column);
// The gold outlines of the board's squares are on the screen, bare or
// behind a result.
bool boardShownAtAll(const Picture& p);
// The outline of a menu button whose window-relative box starts at (x, y)
// and is w wide: its top edge, grey across most of its width.
bool buttonShown(const Picture& p, double x, double y, double w);
// The main menu's "Exit" button.
bool mainMenuShown(const Picture& p);
// The main menu as drawn from the game's files: the title banner (gold
// letters with a red and a blue coin, from "rd/splash.png") and the white
// label of "Exit" (rendered with the label font).
bool menuFilesShown(const Picture& p);
// A result text across the window: white left of the board.
bool resultShown(const Picture& p);
