// In-process input for display tests: real SDL events pushed into the
// queue, routed by the next frame exactly as the desktop's would be.
#pragma once
#include <cstdint>

struct Box;

// A press of button (1 left, 3 right) at a window-relative point. The frame
// step takes the position from the event itself.
void pushClick(double x, double y, uint8_t button = 1);
// The centre of a box as drawn (keep-aspect applied for the window size the
// engine saw last).
void boxCentre(const Box* box, double* x, double* y);
// pushClick at the box's centre.
void pushClickOnBox(const Box* box, uint8_t button = 1);
// A quit event (what closing the window gives).
void pushQuit();
