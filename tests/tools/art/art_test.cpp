// The pictures the build draws into the run folder, checked by pixel for
// what the game relies on: transparency where things must show through,
// shapes that point the right way, colours a player tells apart, and edges
// that stay smooth when the engine shrinks them.
#include "tests/tools/art/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/process.h"

namespace {

Picture load(const std::string& name) {
    Picture p;
    EXPECT_TRUE(loadPicture(runFile(name), &p)) << "cannot load " << runFile(name);
    return p;
}

TEST(Pictures, EveryPictureExistsWithAlphaAndASensibleSize) {
    for (const char* name : ArtFiles) {
        SCOPED_TRACE(name);
        Picture p;
        ASSERT_TRUE(loadPicture(runFile(name), &p));
        EXPECT_TRUE(p.hasAlpha);
        EXPECT_GE(p.height, 32);
        EXPECT_LE(p.width, 2048);
        // The title banner fills a 0.4 x 0.08 box (5:1 of the window, 9:1 on
        // a 16:9 one); everything else sits in square boxes.
        double aspect = static_cast<double>(p.width) / p.height;
        EXPECT_NEAR(aspect, std::string(name) == "rd/splash.png" ? 9.0 : 1.0, 0.05);
        int transparent = 0, opaque = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                transparent += p.alpha(x, y) == 0;
                opaque += p.alpha(x, y) == 255;
            }
        EXPECT_GT(transparent, 0) << "nothing shows through";
        EXPECT_GT(opaque, p.width * p.height / 50) << "almost nothing is drawn";
    }
}

// The radius (fraction of the width) at which alpha, walking out from the
// centre in direction `angle`, first rises to `level` (or falls below it when
// `rising` is false); -1 if it never does.
double crossingRadius(const Picture& p, double angle, bool rising, int level = 128) {
    double c = p.width / 2.0;
    int previous = p.alpha(p.width / 2, p.height / 2);
    for (double r = 0; r < c; r += 0.25) {
        int x = static_cast<int>(c + r * std::cos(angle)), y = static_cast<int>(c + r * std::sin(angle));
        int a = p.alpha(std::min(x, p.width - 1), std::min(y, p.height - 1));
        if (rising ? (previous < level && a >= level) : (previous >= level && a < level)) return r / p.width;
        previous = a;
    }
    return -1;
}

TEST(Pictures, SquareHasARoundHoleWithASmoothRimAndOpaqueEdges) {
    Picture p = load("rd/square.png");
    EXPECT_EQ(p.alphaAt(0.5, 0.5), 0) << "the coin behind must show through the middle";
    // Corners and the middle of every edge are solid, so squares join up.
    const double rim[][2] = {{0, 0},   {0.999, 0},   {0, 0.999}, {0.999, 0.999},
                             {0.5, 0}, {0.5, 0.999}, {0, 0.5},   {0.999, 0.5}};
    for (const auto& at : rim) EXPECT_EQ(p.alphaAt(at[0], at[1]), 255) << at[0] << "," << at[1];

    // Round: the hole's edge lies at the same distance in every direction.
    // (Inside the rim a shadow falls on what lies behind; the face itself
    // starts where alpha nears full.)
    const double pi = 3.14159265358979;
    std::vector<double> radii;
    for (int i = 0; i < 16; ++i) radii.push_back(crossingRadius(p, i * pi / 8, true, 200));
    auto [lo, hi] = std::minmax_element(radii.begin(), radii.end());
    EXPECT_GT(*lo, 0.25) << "the hole is too small to show a coin";
    EXPECT_LT(*hi, 0.45) << "the hole leaves no frame around it";
    EXPECT_LT(*hi - *lo, 0.01);

    // Anti-aliased: from the centre outward alpha only grows, and it climbs
    // from clear to solid over several pixels, not in one step.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        double angle = i * pi / 4;
        int previous = 0, between = 0;
        for (int r = 0; r < p.width / 2; ++r) {
            int x = static_cast<int>(p.width / 2 + r * std::cos(angle));
            int y = static_cast<int>(p.height / 2 + r * std::sin(angle));
            int a = p.alpha(x, y);
            EXPECT_GE(a, previous - 2) << "at radius " << r;
            between += a > 10 && a < 245;
            previous = std::max(previous, a);
        }
        EXPECT_GE(between, 2);
        EXPECT_EQ(previous, 255);
    }
}

// Mean colour of the pixels that are mostly opaque.
void meanColour(const Picture& p, double* r, double* g, double* b) {
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.alpha(x, y) > 200) {
                for (int c = 0; c < 3; ++c) sum[c] += p.at(x, y)[c];
                ++n;
            }
    ASSERT_GT(n, 0);
    *r = sum[0] / n;
    *g = sum[1] / n;
    *b = sum[2] / n;
}

TEST(Pictures, CoinsAreRoundShadedRedAndBlueAndFillTheHole) {
    Picture hole = load("rd/square.png");
    double holeRadius = crossingRadius(hole, 0, true, 200);
    const double pi = 3.14159265358979;
    for (const char* name : {"rd/coin_red.png", "rd/coin_blue.png"}) {
        SCOPED_TRACE(name);
        Picture p = load(name);
        EXPECT_EQ(p.alphaAt(0.5, 0.5), 255);
        for (const auto& corner : {std::pair{0.0, 0.0}, {0.999, 0.0}, {0.0, 0.999}, {0.999, 0.999}})
            EXPECT_EQ(p.alphaAt(corner.first, corner.second), 0);
        std::vector<double> radii;
        for (int i = 0; i < 16; ++i) radii.push_back(crossingRadius(p, i * pi / 8, false));
        auto [lo, hi] = std::minmax_element(radii.begin(), radii.end());
        EXPECT_LT(*hi - *lo, 0.01) << "not round";
        // Behind a square, no gap may show between the coin and the rim.
        EXPECT_GT(*lo, holeRadius + 0.02);

        double r, g, b;
        meanColour(p, &r, &g, &b);
        if (std::string(name) == "rd/coin_red.png") {
            EXPECT_GT(r, 1.8 * g);
            EXPECT_GT(r, 1.8 * b);
        } else {
            EXPECT_GT(b, 1.8 * r);
            EXPECT_GT(b, 1.3 * g);
        }
        // Shaded, not flat: the visible face spans a range of brightness.
        int darkest = 255 * 3, brightest = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.alpha(x, y) == 255) {
                    int l = p.at(x, y)[0] + p.at(x, y)[1] + p.at(x, y)[2];
                    darkest = std::min(darkest, l);
                    brightest = std::max(brightest, l);
                }
        EXPECT_GT(brightest - darkest, 150);
    }
}

TEST(Pictures, WinRingIsAGoldRingInsideTheHoleThatLeavesTheCoinShowing) {
    Picture hole = load("rd/square.png");
    const double holeRadius = crossingRadius(hole, 0, true, 200);
    Picture p = load("rd/win_ring.png");
    ASSERT_EQ(p.width, hole.width);
    ASSERT_EQ(p.height, hole.height);
    EXPECT_EQ(p.alphaAt(0.5, 0.5), 0) << "the coin must show through the middle";
    for (const auto& corner : {std::pair{0.0, 0.0}, {0.999, 0.0}, {0.0, 0.999}, {0.999, 0.999}})
        EXPECT_EQ(p.alphaAt(corner.first, corner.second), 0);
    // A round band, the same in every direction, whole inside the hole so
    // that the frame hides none of it, and wide enough to be seen.
    const double pi = 3.14159265358979;
    std::vector<double> inner, outer;
    for (int i = 0; i < 16; ++i) {
        inner.push_back(crossingRadius(p, i * pi / 8, true));
        outer.push_back(crossingRadius(p, i * pi / 8, false));
    }
    const auto [innerLo, innerHi] = std::minmax_element(inner.begin(), inner.end());
    const auto [outerLo, outerHi] = std::minmax_element(outer.begin(), outer.end());
    EXPECT_LT(*innerHi - *innerLo, 0.01) << "not round";
    EXPECT_LT(*outerHi - *outerLo, 0.01) << "not round";
    EXPECT_LT(*outerHi, holeRadius);
    EXPECT_GT(*outerLo - *innerHi, 0.05) << "too thin to be seen";
    EXPECT_GT(*innerLo, 0.15) << "it covers too much of the coin";
    // Gold: well apart from both coins' colours.
    double r, g, b;
    meanColour(p, &r, &g, &b);
    EXPECT_GT(r, b + 60);
    EXPECT_GT(g, b + 40);
}

// Width of the drawn part (alpha at least 128) of row y.
int rowWidth(const Picture& p, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < p.width; ++x)
        if (p.alpha(x, y) >= 128) {
            if (first < 0) first = x;
            last = x;
        }
    return first < 0 ? 0 : last - first + 1;
}

// +1 when the shape narrows to a tip at its bottom, -1 at its top, 0 when
// neither is clear; the tip must also be horizontally centred.
int pointing(const Picture& p) {
    int top = -1, bottom = -1;
    for (int y = 0; y < p.height; ++y)
        if (rowWidth(p, y) > 0) {
            if (top < 0) top = y;
            bottom = y;
        }
    if (top < 0 || bottom - top < 4) return 0;
    int h = bottom - top;
    int upper = rowWidth(p, top + h / 8), lower = rowWidth(p, bottom - h / 8);
    int tipRow = upper > lower ? bottom : top;
    long sum = 0;
    int n = 0;
    for (int x = 0; x < p.width; ++x)
        if (p.alpha(x, tipRow) >= 128) {
            sum += x;
            ++n;
        }
    if (n == 0 || std::abs(static_cast<double>(sum) / n - p.width / 2.0) > p.width * 0.05) return 0;
    if (upper > 3 * lower) return 1;
    if (lower > 3 * upper) return -1;
    return 0;
}

TEST(Pictures, ArrowsPointTheWayTheyMove) {
    EXPECT_EQ(pointing(load("rd/arrow.png")), 1) << "the column arrow shows where a coin drops";
    EXPECT_EQ(pointing(load("tick-down.png")), 1);
    EXPECT_EQ(pointing(load("tick-up.png")), -1);
}

TEST(Pictures, ScrollArrowsStandOutOnTheirGreyButton) {
    // Drawn over a 0x4f grey fill: the arrow itself must be much lighter.
    for (const char* name : {"tick-up.png", "tick-down.png"}) {
        Picture p = load(name);
        double r, g, b;
        meanColour(p, &r, &g, &b);
        EXPECT_GT((r + g + b) / 3, 0x4f + 100) << name;
    }
}

// Mean difference of alpha between the picture and itself turned by a
// quarter turn `quarters` times about its centre.
double turnedDifference(const Picture& p, int quarters) {
    double sum = 0;
    int n = p.width;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int tx = x, ty = y;
            for (int q = 0; q < quarters; ++q) {
                int nx = n - 1 - ty;
                ty = tx;
                tx = nx;
            }
            sum += std::abs(p.alpha(x, y) - p.alpha(tx, ty));
        }
    return sum / (n * n);
}

TEST(Pictures, SpinnerShowsItsTurning) {
    Picture p = load("rd/spinner2.png");
    ASSERT_EQ(p.width, p.height) << "it turns about its centre inside a square";
    // A picture that looks the same turned would seem to stand still.
    for (int quarters = 1; quarters <= 3; ++quarters) EXPECT_GT(turnedDifference(p, quarters), 3.0) << quarters;
    // And it looks the same left to right as right to left only if it has no
    // direction: the bright head leads a fading tail.
    double mirrored = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) mirrored += std::abs(p.alpha(x, y) - p.alpha(p.width - 1 - x, y));
    EXPECT_GT(mirrored / (p.width * p.height), 3.0);
}

TEST(Pictures, SplashShowsTheTitleLettering) {
    Picture p = load("rd/splash.png");
    // Across the middle line, separate marks: seven letters and coins.
    int y = p.height / 2, runs = 0;
    bool inside = false;
    int left = p.width, right = 0;
    for (int x = 0; x < p.width; ++x) {
        bool ink = false;
        for (int dy = -p.height / 8; dy <= p.height / 8; ++dy) ink = ink || p.alpha(x, y + dy) >= 200;
        if (ink && !inside) {
            ++runs;
            left = std::min(left, x);
        }
        if (ink) right = x;
        inside = ink;
    }
    EXPECT_GE(runs, 7);
    EXPECT_GT(right - left, p.width / 2) << "the title fills the banner";
    // The lettering is light on a dark outline, readable on the black menu.
    int light = 0, dark = 0;
    for (int yy = 0; yy < p.height; ++yy)
        for (int x = 0; x < p.width; ++x)
            if (p.alpha(x, yy) == 255) {
                int l = p.at(x, yy)[0] + p.at(x, yy)[1] + p.at(x, yy)[2];
                light += l > 450;
                dark += l < 150;
            }
    EXPECT_GT(light, p.width * p.height / 40);
    EXPECT_GT(dark, p.width * p.height / 100);
    EXPECT_EQ(p.alphaAt(0, 0), 0);
    EXPECT_EQ(p.alphaAt(0.999, 0.999), 0);
}

// Straight-alpha "over" of b onto a, per channel in 0..1.
void over(const uint8_t* top, const uint8_t* bottom, double* out) {
    double ta = top[3] / 255.0, ba = bottom[3] / 255.0;
    double a = ta + ba * (1 - ta);
    for (int c = 0; c < 3; ++c) out[c] = a > 0 ? (top[c] / 255.0 * ta + bottom[c] / 255.0 * ba * (1 - ta)) / a : 0;
    out[3] = a;
}

TEST(Pictures, CornersLookTheSameWhicheverOfCornerAndSideIsDrawnLast) {
    // The corner shares its spot and depth with a side piece, and the order
    // of equal depths is not fixed: both orders must give the same picture.
    const char* pairs[][2] = {{"rd/topleft.png", "rd/leftside.png"},
                              {"rd/bottomleft.png", "rd/leftside.png"},
                              {"rd/topright.png", "rd/rightside.png"},
                              {"rd/bottomright.png", "rd/rightside.png"}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair[0]);
        Picture corner = load(pair[0]), side = load(pair[1]);
        ASSERT_EQ(corner.width, side.width);
        ASSERT_EQ(corner.height, side.height);
        double worst = 0;
        int extra = 0;
        for (int y = 0; y < side.height; ++y)
            for (int x = 0; x < side.width; ++x) {
                double a[4], b[4];
                over(corner.at(x, y), side.at(x, y), a);
                over(side.at(x, y), corner.at(x, y), b);
                for (int c = 0; c < 4; ++c)
                    worst = std::max(worst, std::fabs(a[c] - b[c]) * (c == 3 ? 1 : std::min(a[3], b[3])));
                extra += corner.alpha(x, y) == 255 && side.alpha(x, y) == 0;
            }
        EXPECT_LT(worst, 0.03);
        EXPECT_GT(extra, side.width * side.height / 50) << "the corner adds nothing to the side";
    }
}

TEST(Pictures, SidePiecesJoinTheSquaresAndEachOther) {
    for (const char* name : {"rd/leftside.png", "rd/rightside.png"}) {
        SCOPED_TRACE(name);
        Picture p = load(name);
        bool right = std::string(name) == "rd/rightside.png";
        int inner = right ? 0 : p.width - 1, outer = right ? p.width - 1 : 0;
        for (int y = 0; y < p.height; ++y) {
            EXPECT_EQ(p.alpha(inner, y), 255) << "gap next to the squares at row " << y;
            EXPECT_EQ(p.alpha(outer, y), 0);
        }
        // Stacked pieces continue each other: first and last rows match.
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(p.at(x, 0)[c], p.at(x, p.height - 1)[c], 2) << x;
    }
}

// The icon, for the window and at every size of the desktop's icon theme: a
// corner of the board in its gold frame, a red coin in two holes, a blue coin
// in one and the fourth hole empty, with the corners of the square clear.
TEST(Pictures, IconIsTheBoardWithItsCoinsAtEverySize) {
    std::vector<std::pair<std::string, int>> icons = {{runFile("rd/icon.png"), 128}};
    for (int size : {ROWDROP_ICON_SIZES})
        icons.push_back({std::string(ROWDROP_ICON_DIR) + "/" + std::to_string(size) + "x" + std::to_string(size) +
                             "/apps/rowdrop.png",
                         size});
    auto colourAt = [](const Picture& p, double fx, double fy) {
        const uint8_t* c = p.at(static_cast<int>(fx * p.width), static_cast<int>(fy * p.height));
        return std::array<int, 4>{c[0], c[1], c[2], c[3]};
    };
    for (const auto& [path, size] : icons) {
        SCOPED_TRACE(path);
        Picture p;
        ASSERT_TRUE(loadPicture(path, &p));
        EXPECT_EQ(p.width, size);
        EXPECT_EQ(p.height, size);
        for (const auto& corner : {std::pair{0.0, 0.0}, {0.999, 0.0}, {0.0, 0.999}, {0.999, 0.999}})
            EXPECT_EQ(p.alphaAt(corner.first, corner.second), 0);
        const auto red1 = colourAt(p, 0.7, 0.3), red2 = colourAt(p, 0.3, 0.7), blue = colourAt(p, 0.7, 0.7),
                   empty = colourAt(p, 0.3, 0.3), face = colourAt(p, 0.5, 0.5);
        // The frame: the goldest pixel down from the middle of the top edge.
        std::array<int, 4> rim = {0, 0, 0, 0};
        for (int y = 0; y < p.height / 6; y++) {
            const auto c = colourAt(p, 0.5, (y + 0.5) / p.height);
            if (c[3] == 255 && c[0] - c[2] > rim[0] - rim[2]) rim = c;
        }
        for (const auto& red : {red1, red2}) {
            EXPECT_GT(red[0], 2 * red[1]);
            EXPECT_GT(red[0], 2 * red[2]);
        }
        EXPECT_GT(blue[2], 2 * blue[0]);
        EXPECT_LT(empty[0] + empty[1] + empty[2], 90) << "the empty hole is dark";
        EXPECT_GT(rim[0], rim[2] + 60) << "the frame is gold";
        EXPECT_GT(face[2], face[0]) << "the board's face is blue-grey";
        for (const auto& inside : {red1, red2, blue, empty, rim, face}) EXPECT_EQ(inside[3], 255);
    }
    EXPECT_TRUE(readFile(icons[0].first) == readFile(std::string(ROWDROP_ICON_DIR) + "/128x128/apps/rowdrop.png"))
        << "the window's icon is the theme's 128 x 128 one";
}

TEST(Pictures, TransparentPixelsCarryTheirNeighboursColour) {
    // Textures are filtered with straight alpha: a clear pixel next to a drawn
    // one is blended with it, so a black clear pixel would draw a dark fringe.
    for (const char* name : ArtFiles) {
        SCOPED_TRACE(name);
        Picture p = load(name);
        int fringe = 0, dark = 0;
        for (int y = 1; y + 1 < p.height; ++y)
            for (int x = 1; x + 1 < p.width; ++x) {
                if (p.alpha(x, y) != 0) continue;
                const int nx[] = {x + 1, x - 1, x, x}, ny[] = {y, y, y + 1, y - 1};
                for (int k = 0; k < 4; ++k) {
                    if (p.alpha(nx[k], ny[k]) == 0) continue;
                    ++fringe;
                    int distance = 0;
                    for (int c = 0; c < 3; ++c)
                        distance = std::max(distance, std::abs(p.at(x, y)[c] - p.at(nx[k], ny[k])[c]));
                    dark += distance > 80;
                    break;
                }
            }
        EXPECT_GT(fringe, 0);
        EXPECT_LE(dark, fringe / 20) << dark << " of " << fringe << " edge pixels";
    }
}

}  // namespace
