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
// The box a press of the left (1) or right (3) button at the window-relative
// point would go to: the frontmost visible box there with a callback for
// that button, or null. Lets a program act as a click would (a key that
// presses a button) without pressing anything.
Box* qnClickTarget(uint8_t button, double x, double y);
// Offers a press of the left (1) or right (3) button at the pointer to the
// visible boxes, front to back, and runs the first matching callback, after
// showing the box to the click callback (qnSetClickCallback, frame.h).
// Returns whether a box took it.
bool qnDispatchClick(uint8_t button);
// The frontmost visible, hoverable box under the pointer, or null.
Box* qnFindHoveredBox();
