// Frame state: written by the frame step, read by the ui modules (aspect,
// pointer, caret) and the mixer (focus). Main thread, except hasFocus.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/core/keybind.h"
#include "engine/ui/geometry.h"

union SDL_Event;

struct FrameState {
    uint64_t frameStart;  // high-resolution counter at the start of the last frame
    double frameTime;     // seconds between the starts of the last two frames
    std::atomic<bool> hasFocus;
    uint8_t throttleDelay;      // ms slept by the last frame
    WindowShape window;         // size and aspect, taken once per frame
    double pointerX, pointerY;  // window-relative
    double caretTimer;
    bool caretVisible;
    void (*captureCallback)(InputKey input);
    void (*eventCallback)(SDL_Event* event);
    void (*unhandledEventCallback)(SDL_Event* event);
    void (*dropFileCallback)(const char* path);
};

extern FrameState qnFrameState;
