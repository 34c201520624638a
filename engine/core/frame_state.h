// Frame state: written by the frame step, read by the ui modules (aspect,
// pointer, caret) and the mixer (focus). Main thread, except hasFocus.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/core/keybind.h"
#include "engine/ui/geometry.h"

struct Box;
union SDL_Event;

struct FrameState {
    uint64_t frameStart = 0;           // high-resolution counter at the start of the last frame; set by qnInit
    double frameTime = 0.0;            // seconds between the starts of the last two frames
    std::atomic<bool> hasFocus{true};  // the window had input focus when the frame began; read by the mixer
    uint8_t throttleDelay = 0;         // ms slept by the last frame; 0 when it did not sleep
    WindowShape window = qnWindowShape(1280, 720);      // size and aspect in pixels, taken once per frame
    double pointerX = 0.5, pointerY = 0.5;              // window-relative: 0 at the left or top edge, 1 at the other
    double caretTimer = 0.0;                            // seconds gathered toward the next caret blink
    bool caretVisible = true;                           // the active typing box shows its caret
    void (*captureCallback)(InputKey input) = nullptr;  // one-shot: takes the next input instead of the binds
    void (*eventCallback)(SDL_Event* event) = nullptr;  // sees a copy of every event before routing
    void (*unhandledEventCallback)(SDL_Event* event) = nullptr;  // sees a copy of events nobody routes
    void (*dropFileCallback)(const char* path) = nullptr;        // gets the path of a file dropped on the window
    void (*keyPressCallback)(InputKey key) = nullptr;            // sees every key press the binds were offered
    bool routingKey = false;                                    // a key press is being routed: keyModifiers are its own
    uint16_t keyModifiers = 0;                                  // the SDL modifiers (KMOD_*) held with that key press
    void (*clickCallback)(Box* box, uint8_t button) = nullptr;  // sees the box a click goes to, before its callback
};

extern FrameState qnFrameState;
