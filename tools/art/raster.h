// A tiny software rasteriser for the game's art: signed-distance shapes with
// coverage anti-aliasing, colour helpers and "over" compositing into float
// images, written out as PNG through SDL_image.
//
// Coordinates are in image units: one unit is the image's height, y grows
// downward, and a pixel's sample point is its centre. Shapes are signed
// distance functions in those units (negative inside); their edges are turned
// into coverage over a ramp a given number of pixels wide.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct Vec2 {
    float x, y;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
float length(Vec2 v);
float dot(Vec2 a, Vec2 b);
Vec2 normalised(Vec2 v);

// Straight (not premultiplied) colour, every channel 0..1.
struct Rgba {
    float r, g, b, a;
};

// 0xRRGGBB as an opaque colour, or with the given alpha.
Rgba hexColour(unsigned rgb, float alpha = 1.0f);
// A colour word as the game writes colours: 0xAABBGGRR.
Rgba wordColour(uint32_t word);
Rgba mixColour(Rgba a, Rgba b, float t);
// Positive amounts lighten toward white, negative ones darken toward black.
Rgba shadeColour(Rgba c, float amount);
Rgba withAlpha(Rgba c, float alpha);

float clamp01(float v);
float smoothstep(float edge0, float edge1, float v);

// Pixels are stored premultiplied so that compositing is a plain sum.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
};

Image makeImage(int width, int height);
// Straight colour of a pixel (alpha 0 gives transparent black).
Rgba pixelColour(const Image& image, int x, int y);

using Field = std::function<float(Vec2)>;
using Paint = std::function<Rgba(Vec2)>;

// Coverage of a sample whose signed distance to an edge is `distancePx`
// pixels, over a linear ramp `softPx` pixels wide centred on the edge.
float edgeCoverage(float distancePx, float softPx);

// Composites `paint`, masked by the coverage of `shape`, over the image.
void fillShape(Image& image, const Field& shape, const Paint& paint, float softPx);
// Composites `paint` over the image with its own alpha as the only mask.
void fillPaint(Image& image, const Paint& paint);
// Composites `top` over `bottom` (same size) in place.
void drawOver(Image& bottom, const Image& top);
Image flippedImage(const Image& image, bool horizontally, bool vertically);
// Spreads every pixel over a (2r+1)-wide box, separably; widens edge ramps so
// that an image drawn much smaller than its size still looks smooth.
void boxBlur(Image& image, int radius);

// Signed distances (negative inside).
float sdCircle(Vec2 p, Vec2 centre, float radius);
float sdRoundBox(Vec2 p, Vec2 centre, Vec2 halfSize, float radius);
// Convex or concave polygon, vertices in order (either winding).
float sdPolygon(Vec2 p, const Vec2* vertices, int count);
float sdUnion(float a, float b);
float sdIntersect(float a, float b);
float sdSubtract(float from, float cut);

// Outward unit normal of a field at p, by central differences.
Vec2 fieldNormal(const Field& shape, Vec2 p);

// Writes the image as an 8-bit RGBA PNG; false (with a message on standard
// error) when it cannot.
bool savePng(const Image& image, const char* path);
