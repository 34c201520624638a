// Engine state shared by the core's own files and read by the ui and audio
// modules. Main thread only, except the audio settings, which the mixer
// reads without a lock (single values written whole).
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>

struct EngineState {
    SDL_Window* window;
    SDL_GLContext glContext;
    bool quitRequested;
    bool fullscreen;
    bool vsync;
    std::atomic<bool> muteWhileAway;
    std::atomic<double> masterVolume;
    double gcPeriod;
    void (*postClearCallback)();
};

extern EngineState qnEngine;
