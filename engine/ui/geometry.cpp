/*
 * Turns a box's stored fields into what is drawn and what the pointer hits. The placing functions
 * only write fields; the others leave the box alone and work out a result from it and the window's
 * shape on each call. Drawing computes in single precision and the hit test in double, but both go
 * through the same keep-aspect helpers, so a change to that rule reaches both.
 */
#include "engine/ui/geometry.h"

#include <cmath>

#include "engine/base/angle.h"
#include "engine/ui/box.h"

void qnPlaceBox(Box* box, double x, double y, double w, double h, uint8_t z) {
    box->x = x;
    box->y = y;
    box->w = w;
    box->h = h;
    box->z = z;
}

void qnRotateBox(Box* box, bool rotated, double angle, bool pivotIsCentre, double pivotX, double pivotY) {
    box->rotated = rotated;
    box->angle = angle;
    box->pivotIsCentre = pivotIsCentre;
    box->pivotX = pivotX;
    box->pivotY = pivotY;
}

void qnPlaceBoxWithin(Box* box, const Box* parent) {
    // The result overwrites the fields it was read from, so a second call would apply the parent
    // again. With a parent at x 0.2 and w 0.5, a box x of 0.5 becomes 0.45.
    box->x = parent->x + box->x * parent->w;
    box->y = parent->y + box->y * parent->h;
    box->w = box->w * parent->w;
    box->h = box->h * parent->h;
}

Rect qnBoxRect(const Box* box, const WindowShape& shape) {
    Rect r{static_cast<float>(box->x), static_cast<float>(box->y), static_cast<float>(box->w),
           static_cast<float>(box->h)};
    if (box->keepAspect) qnKeepAspect(shape.aspectF, shape.inverseF, &r.x, &r.y, &r.w, &r.h);
    return r;
}

Rect qnTextureRect(const Box* box, double textureAspect, const WindowShape& shape) {
    const float sx = static_cast<float>(box->textureScaleX), sy = static_cast<float>(box->textureScaleY);
    Rect r;
    // Scaling keeps 0.5 fixed: with sx 0.5, an x of 0.2 and w of 0.4 become 0.35 and 0.2.
    r.x = static_cast<float>(box->x) * sx + (1 - sx) * 0.5f;
    r.y = static_cast<float>(box->y) * sy + (1 - sy) * 0.5f;
    r.w = static_cast<float>(box->w) * sx;
    r.h = static_cast<float>(box->h) * sy;
    // The box's shape against the texture's: in pixels unless the keep-aspect
    // rule is about to make the box's own units square.
    float ratio = (r.w / r.h) / static_cast<float>(textureAspect);
    if (!box->keepAspect) ratio *= shape.aspectF;
    // Above 1 the box is wider than the texture, so the width shrinks; otherwise the height does.
    // A 0.5 x 0.5 box in a 2:1 window with a square texture has ratio 2: w becomes 0.25 and x
    // moves right by 0.125.
    if (ratio > 1) {
        const float w = r.w / ratio;
        r.x += (r.w - w) * 0.5f;
        r.w = w;
    } else {
        const float h = r.h * ratio;
        r.y += (r.h - h) * 0.5f;
        r.h = h;
    }
    // Alignment moves by half the room the unscaled box leaves.
    if (box->alignX != 0) {
        // In that example d is 0.125, which puts the texture flush with the box's left or right
        // edge.
        const float d = (static_cast<float>(box->w) - r.w) * 0.5f;
        r.x = box->alignX == 1 ? r.x - d : r.x + d;
    }
    if (box->alignY != 0) {
        const float d = (static_cast<float>(box->h) - r.h) * 0.5f;
        r.y = box->alignY == 1 ? r.y - d : r.y + d;
    }
    // Comes last because the fitting and alignment above work in the box's own units, before any
    // squeeze.
    if (box->keepAspect) qnKeepAspect(shape.aspectF, shape.inverseF, &r.x, &r.y, &r.w, &r.h);
    return r;
}

BoxTurn qnBoxTurn(const Box* box, const WindowShape& shape) {
    BoxTurn turn;
    double px = box->x + box->w * 0.5, py = box->y + box->h * 0.5;
    if (box->rotated) {
        // An unrotated box skips this and keeps sine 0 and cosine 1, which turn nothing.
        const float a = static_cast<float>(box->angle) * static_cast<float>(DegreesToRadians);
        turn.sin = std::sin(a);
        turn.cos = std::cos(a);
        if (!box->pivotIsCentre) {
            px = box->pivotX;
            py = box->pivotY;
        }
    }
    turn.pivotX = static_cast<float>(px);
    turn.pivotY = static_cast<float>(py);
    if (box->keepAspect) qnKeepAspectPoint(shape.aspectF, shape.inverseF, &turn.pivotX, &turn.pivotY);
    return turn;
}

bool qnPointInBox(const Box* box, double px, double py, const WindowShape& shape) {
    const double aspect = shape.aspect, inverse = shape.inverse;
    double tx = px, ty = py;
    if (box->rotated) {
        // Turn the point back by the box's rotation, in a space where x is
        // scaled by the aspect: the inverse of what the vertex shader does.
        const double theta = -(box->angle * DegreesToRadians);
        double cx = box->x + 0.5 * box->w, cy = box->y + 0.5 * box->h;
        if (box->keepAspect) qnKeepAspectPoint(aspect, inverse, &cx, &cy);
        const double pivotX = box->pivotIsCentre ? cx : box->pivotX;
        const double pivotY = box->pivotIsCentre ? cy : box->pivotY;
        // Scaling x by the aspect makes a unit the same number of pixels on both axes, so that the
        // turn does not skew the box; the division below returns to window units.
        const double dx = (px - pivotX) * aspect, dy = py - pivotY;
        const double rx = (dx * std::cos(theta) - dy * std::sin(theta)) / aspect;
        const double ry = dy * std::cos(theta) + dx * std::sin(theta);
        tx = pivotX + rx;
        ty = pivotY + ry;
    }
    double x = box->x, y = box->y, w = box->w, h = box->h;
    if (box->keepAspect) qnKeepAspect(aspect, inverse, &x, &y, &w, &h);
    // The strict comparisons mean that a box of zero width or height contains no point.
    return x < tx && tx < x + w && y < ty && ty < y + h;
}
