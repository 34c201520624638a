// Engine state shared by the core's own files and read by the ui and audio
// modules. Main thread only, except the audio settings, which the mixer
// reads without a lock (single values written whole).
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>

struct EngineState {
    SDL_Window* window = nullptr;           // the one window, from qnInit to qnQuit
    SDL_GLContext glContext = nullptr;      // its OpenGL context, current on the main thread
    bool quitRequested = false;             // the game's loops end; raised by a close or qnRequestQuit
    bool fullscreen = false;                // desktop-resolution fullscreen; saved
    bool vsync = true;                      // buffer swaps wait for the display; saved
    std::atomic<bool> muteWhileAway{true};  // the mixer is silent while the window lacks focus; saved
    std::atomic<double> masterVolume{1.0};  // the mixer's volume factor; saved
    double gcPeriod = 20.0;                 // seconds for one turn of all GC hooks; not saved
    void (*postClearCallback)() = nullptr;  // run by the render pass after clearing, before the boxes
    char* settingsFolder = nullptr;         // holds "settings" and "keybinds"; absent: the working directory
};

extern EngineState qnEngine;
