/*
 * Reads a screenshot the way a player reads the screen, by counting pixels that pass a colour test
 * around places known from the window's layout. Places are given as fractions of the window, and
 * WindowGeometry, rebuilt from the picture's own size on each call, turns them into pixels. Many
 * thresholds are shares of the area looked at or grow with the window, so that the same tests
 * serve other sizes. boardShown and marksShown spell out a whole board by asking cellShows and
 * cellMarked for each cell.
 */
#include "tests/support/board_picture.h"

#include <cmath>
#include <cstdlib>

// Only a window wider than high is squeezed here: the distance from the centre line shrinks by
// height / width. At 1280x720, x = 0.2 lands at about (-0.3 * 0.5625 + 0.5) * 1280 = 424, where px
// gives 256. The double stands first in the product, so height / width is never an integer
// division.
int WindowGeometry::squeezedX(double x) const {
    if (width <= height) return px(x);
    return static_cast<int>(((x - 0.5) * height / width + 0.5) * width);
}

int WindowGeometry::squeezedY(double y) const {
    if (height <= width) return py(y);
    return static_cast<int>(((y - 0.5) * width / height + 0.5) * height);
}

// 15 pixels at a shorter side of 720 and in proportion elsewhere (7 at 360), but never less than
// 4.
int WindowGeometry::probe() const {
    const int side = width < height ? width : height;
    return side * 15 / 720 > 4 ? side * 15 / 720 : 4;
}

WindowGeometry geometryOf(const Picture& p) { return WindowGeometry{p.width, p.height}; }

bool isRed(int r, int g, int b) { return r > 140 && r > 2 * g && r > 2 * b; }
bool isBlue(int r, int g, int b) { return b > 140 && b > 2 * r && b > g + 60; }
bool isWhite(int r, int g, int b) { return r > 230 && g > 230 && b > 230; }
bool isButtonGrey(int r, int g, int b) { return r == 191 && g == 191 && b == 191; }
bool isGold(int r, int g, int b) { return r == 238 && g == 200 && b == 89; }
bool isArrowGold(int r, int g, int b) { return r > 150 && g > 100 && r > b + 60 && g > b + 30; }

static int countAround(const Picture& p, int x, int y, bool (*test)(int, int, int)) {
    const int d = geometryOf(p).probe();
    return p.count(x - d, y - d, x + d, y + d, test);
}

// Must stay the size of countAround's square, whose far ends are exclusive: a probe of 15 gives 30
// * 30 = 900 pixels.
static int probeArea(const Picture& p) {
    const int d = geometryOf(p).probe();
    return (2 * d) * (2 * d);
}

char cellShows(const Picture& p, int column, int row) {
    const WindowGeometry g = geometryOf(p);
    // A result's white letters may cover much of the cell: what it shows is
    // judged from the pixels they leave uncovered, when enough are left.
    const int white = countAround(p, g.cellX(column), g.cellY(row), isWhite);
    // With 900 pixels and 700 of them white, the 200 left are under a quarter (225) and the cell
    // reads '.'. With 500 white, 400 are left: a red coin then needs more than 133 red pixels and
    // fewer than 20 blue ones.
    const int n = probeArea(p) - white;
    if (n < probeArea(p) / 4) return '.';
    const int red = countAround(p, g.cellX(column), g.cellY(row), isRed);
    const int blue = countAround(p, g.cellX(column), g.cellY(row), isBlue);
    if (red > n / 3 && blue < n / 20) return 'R';
    if (blue > n / 3 && red < n / 20) return 'B';
    return '.';
}

std::string boardShown(const Picture& p) {
    std::string text;
    for (int r = 0; r < 6; r++) {
        if (r) text += '/';
        for (int c = 0; c < 7; c++) text += cellShows(p, c, r);
    }
    return text;
}

// The ring's gold, bright or dimmed behind the online result's veil;
// neither coin's colour, nor their highlights, nor the board's face passes.
static bool isRingGold(int r, int g, int b) { return r > 110 && r > b + 40 && g > b + 25; }

bool cellMarked(const Picture& p, int column, int row) {
    const WindowGeometry g = geometryOf(p);
    // The middle of the ring's band lies 0.285 of a piece from its centre;
    // a piece is a tenth of the window's shorter side.
    const double radius = 0.285 * 0.1 * (g.width < g.height ? g.width : g.height);
    int seen = 0, gold = 0;
    // 72 steps of pi / 36 are five degrees each, once round the circle.
    for (int i = 0; i < 72; i++) {
        const double angle = i * 3.14159265358979 / 36;
        const int x = g.cellX(column) + static_cast<int>(std::lround(radius * std::cos(angle)));
        const int y = g.cellY(row) + static_cast<int>(std::lround(radius * std::sin(angle)));
        // A white point counts neither for nor against the ring, as the letters may hide gold
        // there.
        if (p.count(x, y, x + 1, y + 1, isWhite)) continue;
        seen++;
        gold += p.count(x, y, x + 1, y + 1, isRingGold);
    }
    // A quarter of the circle must be uncovered to judge at all. With 40 points seen, more than 30
    // must be gold.
    return seen >= 18 && gold > seen * 3 / 4;
}

std::string marksShown(const Picture& p) {
    std::string text;
    for (int r = 0; r < 6; r++) {
        if (r) text += '/';
        for (int c = 0; c < 7; c++) text += cellMarked(p, c, r) ? 'X' : '.';
    }
    return text;
}

char arrowShows(const Picture& p, int column) {
    const WindowGeometry g = geometryOf(p);
    const int n = probeArea(p);
    if (countAround(p, g.cellX(column), g.arrowY(), isRed) > n / 3) return 'R';
    if (countAround(p, g.cellX(column), g.arrowY(), isBlue) > n / 3) return 'B';
    return '.';
}

bool arrowVisible(const Picture& p, int column) {
    const WindowGeometry g = geometryOf(p);
    return countAround(p, g.cellX(column), g.arrowY(), isArrowGold) > probeArea(p) / 6;
}

// The outline's gold behind the result's grey veil (fill 0x5d5d5d at alpha
// 0x5d): (185, 161, 91), give or take rounding.
static bool isVeiledGold(int r, int g, int b) {
    return std::abs(r - 185) <= 2 && std::abs(g - 161) <= 2 && std::abs(b - 91) <= 2;
}

bool boardShownAtAll(const Picture& p) {
    const WindowGeometry g = geometryOf(p);
    // 42 square outlines: well over a thousand pixels at any usual size.
    const auto outline = [](int r, int g, int b) { return isGold(r, g, b) || isVeiledGold(r, g, b); };
    return p.count(0, 0, p.width, p.height, outline) > 2000 * g.height / 720;
}

bool buttonShown(const Picture& p, double x, double y, double w) {
    const WindowGeometry g = geometryOf(p);
    // Truncating fractions to pixels can miss the drawn line slightly, so five rows are tried. At
    // 1280 wide, w = 0.25 needs more than 240 grey pixels of 320 in a single row.
    for (int row = g.py(y) - 2; row <= g.py(y) + 2; row++)
        if (p.count(g.px(x), row, g.px(x + w), row + 1, isButtonGrey) > g.px(w) * 3 / 4) return true;
    return false;
}

bool mainMenuShown(const Picture& p) { return buttonShown(p, 0.375, 0.76, 0.25); }

bool menuFilesShown(const Picture& p) {
    const WindowGeometry g = geometryOf(p);
    const int x0 = g.px(0.3), y0 = g.py(0.22), x1 = g.px(0.7), y1 = g.py(0.30);
    // At 1280x720 the banner covers about 29,700 pixels, so some 1,480 must be gold and 74 each
    // red and blue.
    const int banner = (x1 - x0) * (y1 - y0);
    return p.count(x0, y0, x1, y1, isArrowGold) > banner / 20 && p.count(x0, y0, x1, y1, isRed) > banner / 400 &&
           p.count(x0, y0, x1, y1, isBlue) > banner / 400 &&
           p.count(g.px(0.375) + 2, g.py(0.76) + 2, g.px(0.625) - 2, g.py(0.81) - 2, isWhite) > 20;
}

bool resultShown(const Picture& p) {
    const WindowGeometry g = geometryOf(p);
    // At 1280x720 the strip ends at 316 - 10 = 306, short of the board.
    return p.count(0, g.py(0.4), g.squeezedX(0.05) - 10, g.py(0.6), isWhite) > 300 * g.height / 720;
}
