#include "engine/ui/pointer.h"

#include "engine/core/frame_state.h"
#include "engine/ui/box.h"
#include "engine/ui/geometry.h"
#include "engine/ui/render.h"

bool qnPointInBox(const Box* box, double x, double y) { return qnPointInBox(box, x, y, qnFrameState.window); }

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
