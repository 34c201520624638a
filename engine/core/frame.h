// The frame step: one call advances the whole engine by one frame.
#pragma once
#include <cstdint>

union SDL_Event;

// Measures the frame time, advances the garbage collection, sleeps toward
// 50 ms per frame while the window lacks focus, drains and routes every
// pending event, finds the hovered box, draws, and advances the sounds while
// no audio device is open. Main thread, after qnInit.
void qnFrame();

// Called with a copy of every event before it is routed.
void qnSetEventCallback(void (*callback)(SDL_Event* event));
// Called with a copy of events of a type the frame step does not route.
void qnSetUnhandledEventCallback(void (*callback)(SDL_Event* event));
// Called with the path of a file dropped on the window.
void qnSetDropFileCallback(void (*callback)(const char* path));

// The throttle rule: the sleep, in milliseconds, that a frame which lacks
// focus takes after a frame of frameTime seconds that followed a sleep of
// previousDelay; 0 when the frame took 0.05 s or more (or has focus). The
// result is kept in 8 bits.
uint8_t qnThrottleDelay(bool hasFocus, double frameTime, uint8_t previousDelay);
