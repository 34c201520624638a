#include "engine/ui/pointer.h"

#include <cmath>

#include "engine/core/frame_state.h"
#include "engine/ui/box.h"
#include "engine/ui/render.h"

bool qnPointInBox(const Box* box, double px, double py) {
    const double A = qnFrameState.windowAspect, invA = qnFrameState.inverseAspect;
    double tx = px, ty = py;
    if (box->rotated) {
        // Turn the point back by the box's rotation, in a space where x is
        // scaled by the aspect: the inverse of what the vertex shader does.
        const double theta = -(box->angle * 0.017453292519943295);
        double cx = box->x + 0.5 * box->w, cy = box->y + 0.5 * box->h;
        if (box->keepAspect) {
            if (A > 1) cx = (cx - 0.5) * invA + 0.5;
            else cy = (cy - 0.5) * A + 0.5;
        }
        const double pivotX = box->pivotIsCentre ? cx : box->pivotX;
        const double pivotY = box->pivotIsCentre ? cy : box->pivotY;
        const double dx = (px - pivotX) * A, dy = py - pivotY;
        const double rx = (dx * std::cos(theta) - dy * std::sin(theta)) / A;
        const double ry = dy * std::cos(theta) + dx * std::sin(theta);
        tx = pivotX + rx;
        ty = pivotY + ry;
    }
    double x = box->x, y = box->y, w = box->w, h = box->h;
    if (box->keepAspect) qnKeepAspect(A, invA, &x, &y, &w, &h);
    return x < tx && tx < x + w && y < ty && ty < y + h;
}

bool qnDispatchClick(uint8_t button) {
    qnSortByDepth(&qnBoxes, qnBoxDepthOrder);
    for (uint64_t i = qnBoxes.count; i-- > 0;) {
        Box* b = qnListAt<Box>(&qnBoxes, i);
        if (!b->visible) continue;
        void (*callback)(Box*) = button == 1 ? b->onLeftClick : button == 3 ? b->onRightClick : nullptr;
        if (!callback) continue;
        if (!qnPointInBox(b, qnFrameState.pointerX, qnFrameState.pointerY)) continue;
        // The callback may create, destroy or reorder boxes: stop here.
        callback(b);
        return true;
    }
    return false;
}

Box* qnFindHoveredBox() {
    qnSortByDepth(&qnBoxes, qnBoxDepthOrder);
    for (uint64_t i = qnBoxes.count; i-- > 0;) {
        Box* b = qnListAt<Box>(&qnBoxes, i);
        if (b->visible && b->hoverable && qnPointInBox(b, qnFrameState.pointerX, qnFrameState.pointerY)) return b;
    }
    return nullptr;
}
