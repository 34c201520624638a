/*
 * Finds the box that a click or the hovering pointer falls on. Both searches sort the shared box
 * list by depth and walk it from the end, so where boxes overlap, the one latest in that order
 * wins.
 */
#include "engine/ui/pointer.h"

#include "engine/core/frame_state.h"
#include "engine/ui/box.h"
#include "engine/ui/geometry.h"
#include "engine/ui/render.h"

bool qnPointInBox(const Box* box, double x, double y) { return qnPointInBox(box, x, y, qnFrameState.window); }

static void (*clickCallbackOf(const Box* b, uint8_t button))(Box*) {
    // Other buttons give null, so no box is a target for them.
    return button == 1 ? b->onLeftClick : button == 3 ? b->onRightClick : nullptr;
}

Box* qnClickTarget(uint8_t button, double x, double y) {
    qnSortByDepth(&qnBoxes, qnBoxDepthOrder);
    // Testing before decrementing lets the unsigned index reach 0 and stop, also on an empty list.
    for (uint64_t i = qnBoxes.count; i-- > 0;) {
        Box* b = qnListAt<Box>(&qnBoxes, i);
        if (b->visible && clickCallbackOf(b, button) && qnPointInBox(b, x, y)) return b;
    }
    return nullptr;
}

bool qnDispatchClick(uint8_t button) {
    Box* b = qnClickTarget(button, qnFrameState.pointerX, qnFrameState.pointerY);
    if (!b) return false;
    // Read before the general callback runs, so a handler replaced there takes effect from the
    // next click.
    void (*callback)(Box*) = clickCallbackOf(b, button);
    if (qnFrameState.clickCallback) qnFrameState.clickCallback(b, button);
    // The callback may create, destroy or reorder boxes: nothing of the
    // list is looked at after it.
    callback(b);
    return true;
}

Box* qnFindHoveredBox() {
    qnSortByDepth(&qnBoxes, qnBoxDepthOrder);
    for (uint64_t i = qnBoxes.count; i-- > 0;) {
        Box* b = qnListAt<Box>(&qnBoxes, i);
        if (b->visible && b->hoverable && qnPointInBox(b, qnFrameState.pointerX, qnFrameState.pointerY)) return b;
    }
    return nullptr;
}
