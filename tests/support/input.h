// Input for display tests, through the real SDL event queue: the events are
// pushed, and the next qnFrame routes them like the platform's own. Positions
// are window-relative and turned into pixels with the size the engine took
// in its last frame.
#pragma once
#include <SDL.h>

#include <cstdint>

void pushButton(bool down, uint8_t button, double x, double y);
void pushPress(uint8_t button, double x, double y);
void pushRelease(uint8_t button, double x, double y);
// modifiers: the KMOD_* held with the key, as the event carries them.
void pushKey(bool down, SDL_Keycode symbol, bool repeat = false, uint16_t modifiers = KMOD_NONE);
// A key press and its release.
void pushKeyStroke(SDL_Keycode symbol, uint16_t modifiers = KMOD_NONE);
// One text-input event carrying utf8 (at most 31 bytes).
void pushText(const char* utf8);
// A vertical wheel movement of notches (positive: away from the user).
void pushWheel(int notches);
// Any wheel movement: x and y as SDL reports them, with its direction flag.
void pushWheelMotion(int x, int y, uint32_t direction = SDL_MOUSEWHEEL_NORMAL);
// Moves the real pointer (an X pointer warp) and runs frames until the
// engine reads it back there; returns whether it did within a generous bound.
bool movePointer(double x, double y);

struct Box;

// A press and release of button at a window-relative point.
void pushClick(double x, double y, uint8_t button = SDL_BUTTON_LEFT);
// The centre of a box as drawn (keep-aspect applied for the window size the
// engine took in its last frame).
void boxCentre(const Box* box, double* x, double* y);
// pushClick at the box's centre.
void pushClickOnBox(const Box* box, uint8_t button = SDL_BUTTON_LEFT);
// A quit event (what closing the window gives).
void pushQuit();
