// Box geometry as pure functions: placing a box, and, from a box and the
// window's shape, where the box is drawn, where its texture is fitted, the
// point it turns about, and whether a point lies in it. Nothing here reads
// engine state or needs the engine running; the engine's own entry points
// (qnBoxRect, qnTextureRect and qnPointInBox without a shape) pass the shape
// the frame step took, while tests and tools that draw boxes without the
// engine pass their own. Any thread, on boxes no other thread changes.
#pragma once
#include <cstdint>

struct Box;

// The window's shape: its size in pixels and its aspect in both precisions
// the engine computes with (double for the hit test, single for drawing).
// Built by qnWindowShape, so that the six values always agree.
struct WindowShape {
    int width = 1;          // pixels, at least 1
    int height = 1;         // pixels, at least 1
    double aspect = 1.0;    // width / height
    double inverse = 1.0;   // 1 / aspect
    float aspectF = 1.0f;   // aspect converted to single precision
    float inverseF = 1.0f;  // inverse converted to single precision
};

// The shape of a window of width x height pixels. A side below 1 pixel (a
// window being minimised) counts as 1, so that no aspect is ever infinite.
constexpr WindowShape qnWindowShape(int width, int height) {
    WindowShape shape;
    shape.width = width < 1 ? 1 : width;
    shape.height = height < 1 ? 1 : height;
    shape.aspect = static_cast<double>(shape.width) / shape.height;
    shape.inverse = 1.0 / shape.aspect;
    shape.aspectF = static_cast<float>(shape.aspect);
    shape.inverseF = static_cast<float>(shape.inverse);
    return shape;
}

// A window-relative rectangle in the single precision the drawing uses.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

// The keep-aspect rule for a point: along the window's longer axis, move it
// toward the centre line (x when the window is wider than tall, else y).
// aspect and inverse are a WindowShape's in the caller's precision: single
// when drawing, double when testing the pointer.
template <typename Real>
constexpr void qnKeepAspectPoint(Real aspect, Real inverse, Real* x, Real* y) {
    if (aspect > 1) *x = (*x - Real(0.5)) * inverse + Real(0.5);
    else *y = (*y - Real(0.5)) * aspect + Real(0.5);
}

// The keep-aspect rule for a rectangle: its corner moves as a point does and
// its size along the same axis shrinks by the same factor, so that a box
// with w == h covers a square of pixels and a centred box stays centred. A
// square window changes nothing.
template <typename Real>
constexpr void qnKeepAspect(Real aspect, Real inverse, Real* x, Real* y, Real* w, Real* h) {
    qnKeepAspectPoint(aspect, inverse, x, y);
    if (aspect > 1) *w = *w * inverse;
    else *h = *h * aspect;
}

// Placing a box: its rectangle and depth, its rotation (angle in degrees,
// positive turning clockwise on screen), each set together.
void qnPlaceBox(Box* box, double x, double y, double w, double h, uint8_t z);
void qnRotateBox(Box* box, bool rotated, double angle, bool pivotIsCentre, double pivotX, double pivotY);
// Reads the box's rectangle as one in the unit square of parent and turns it
// into window coordinates (the parent's keep-aspect and rotation ignored).
void qnPlaceBoxWithin(Box* box, const Box* parent);

// Where the box's fill and outline are drawn: its rectangle in single
// precision, with the keep-aspect rule when the box keeps its aspect.
Rect qnBoxRect(const Box* box, const WindowShape& shape);

// Where a texture whose pixels are textureAspect times wider than tall is
// drawn in the box: the box's rectangle scaled about the window's centre by
// textureScaleX/Y, the texture fitted inside it keeping its own aspect and
// centred, then moved to an edge by alignX/alignY, then the keep-aspect rule.
Rect qnTextureRect(const Box* box, double textureAspect, const WindowShape& shape);

// How the drawing turns a box, as the vertex shader takes it.
struct BoxTurn {
    float sin = 0;     // sine of the angle; 0 when the box is not rotated
    float cos = 1;     // cosine of the angle; 1 when the box is not rotated
    float pivotX = 0;  // the point turned about, window-relative, after
    float pivotY = 0;  // the keep-aspect rule when the box keeps its aspect
};

// The turn of a box: its angle in single precision, about its centre (or
// its explicit pivot when rotated with pivotIsCentre false). The keep-aspect
// rule moves the pivot whichever point it is.
BoxTurn qnBoxTurn(const Box* box, const WindowShape& shape);

// True when the window-relative point lies strictly inside the box as drawn:
// turned back by the box's rotation, tested against the rectangle after the
// keep-aspect rule, in double precision; a point on an edge is outside. The
// keep-aspect rule moves the centre as pivot but not an explicit pivot.
// Ignores visible and hoverable.
bool qnPointInBox(const Box* box, double x, double y, const WindowShape& shape);
