// The game's pictures, each drawn by one function into a fresh image.
//
// Every picture is shown scaled into a box with linear minification and no
// mipmaps, usually at a third of its size or less, so edges are drawn with a
// ramp several pixels wide (`artSoftness`) and fine high-contrast detail is
// avoided: a one-pixel ramp would alias when the texture is shrunk.
#pragma once

#include "game/ui/look.h"
#include "tools/art/raster.h"

// Shared look: the board's face, the gold the game outlines the frame's
// squares with, and the light, which comes from the top left.
inline const Rgba BoardFace = hexColour(0x28344a);
inline const Rgba Gold = wordColour(SquareOutline);
inline const Vec2 LightDir = {-0.70710678f, -0.70710678f};

// Board geometry in image units: the round hole of a square and the coin
// that shows through it (larger, so its edge hides behind the frame).
inline constexpr float HoleRadius = 0.36f;
inline constexpr float CoinRadius = 0.44f;
// The winning line's ring: the middle of its band and half the band's width.
inline constexpr float RingRadius = 0.285f;
inline constexpr float RingHalfWidth = 0.04f;

enum CoinKind { CoinRed, CoinBlue };

// Edge ramp width in pixels for a picture `size` pixels tall that is drawn at
// about 70 pixels.
float artSoftness(int size);

Image paintSquare(int size);
Image paintSide(int size, bool right);
Image paintCorner(int size, bool right, bool bottom);
Image paintCoin(int size, CoinKind kind);
// Draws a coin of the given radius (image units) centred at `centre`.
void drawCoin(Image& image, Vec2 centre, float radius, CoinKind kind, float softPx);
Image paintArrow(int size);
Image paintTick(int size, bool up);
Image paintSpinner(int size);
// The mark on each coin of a winning line: a gold ring that lies inside the
// frame's hole, clear in the middle so the coin shows.
Image paintWinRing(int size);
// The game's icon, square: the board's face in a gold frame, with coins.
Image paintIcon(int size);
// The title banner, 9:1, lettered with the TrueType font at `fontPath`.
// False (with a message on standard error) when the font cannot be used.
bool paintSplash(int height, const char* fontPath, Image* out);
