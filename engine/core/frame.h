// The frame step: one call advances the whole engine by one frame.
#pragma once
#include <cstdint>

#include "engine/core/keybind.h"

struct Box;
union SDL_Event;

// Measures the frame time, advances the garbage collection, sleeps toward
// 50 ms per frame while the window lacks focus, drains and routes every
// pending event, finds the hovered box, draws, and advances the sounds while
// no audio device is open. Main thread, after qnInit.
//
// Input routing. Each event is offered to the consumers of its row in turn,
// and the first that applies takes it. "Binds" are the key binds (qnKeyDown,
// qnKeyUp); "capture" is the one-shot callback of qnCaptureNextInput, cleared
// as it runs. Brackets mark a step that does not stop the event.
//
//   event        offered to, in order
//   -----------  --------------------------------------------------------------------------
//   key down     the active typing box (repeats too) > a repeat: dropped > capture > binds
//                > [the key-press callback]
//   key up       binds, always (also for a key that a typing box took)
//   text input   the active typing box > dropped
//   button down  capture > [left: the active typing box loses focus]
//                > left or right: the frontmost visible box under the pointer with a callback for it
//                  (shown to the click callback first)
//                > binds
//   button up    [the held slider follows the release point and is let go] > binds
//   wheel        capture (code 1 up, 0 down) > binds, one press per notch, never a release
//   close, quit  the quit flag
//
// A button event sets the pointer position before it is offered, so boxes
// and sliders see where the press or release happened.
void qnFrame();

// Called with a copy of every event before it is routed.
void qnSetEventCallback(void (*callback)(SDL_Event* event));
// Called with a copy of events of a type the frame step does not route.
void qnSetUnhandledEventCallback(void (*callback)(SDL_Event* event));
// Called with the path of a file dropped on the window.
void qnSetDropFileCallback(void (*callback)(const char* path));
// Called with every key press offered to the key binds, after them, whether
// a bind took it or not: the keys a program reads as they are, beside its
// binds. Keys a typing box or the capture took, and repeats, never come.
void qnSetKeyPressCallback(void (*callback)(InputKey key));
// Called with the box a left or right press goes to and the button, just
// before the box's own callback runs (a program that answers every button
// press alike, with a sound).
void qnSetClickCallback(void (*callback)(Box* box, uint8_t button));

// The throttle rule: the sleep, in milliseconds, that a frame which lacks
// focus takes after a frame of frameTime seconds that followed a sleep of
// previousDelay; 0 when the frame took 0.05 s or more (or has focus). The
// result is kept in 8 bits.
uint8_t qnThrottleDelay(bool hasFocus, double frameTime, uint8_t previousDelay);
