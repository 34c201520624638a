// Which box is under the pointer: the hit test answers for a box as it is
// drawn (rotated, keep-aspect), edges excluded; clicks and hover go to the
// frontmost box that qualifies.
#pragma once
#include <cstdint>

struct Box;

// True when the window-relative point lies strictly inside the box as
// drawn on the window the frame step measured last (the hit test of
// geometry.h with that shape). Ignores visible and hoverable.
bool qnPointInBox(const Box* box, double x, double y);
// Offers a press of the left (1) or right (3) button at the pointer to the
// visible boxes, front to back, and runs the first matching callback.
// Returns whether a box took it.
bool qnDispatchClick(uint8_t button);
// The frontmost visible, hoverable box under the pointer, or null.
Box* qnFindHoveredBox();
