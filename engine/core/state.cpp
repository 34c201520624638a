// The engine settings, the quit flag and the small accessors of the core.
#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/diagnostic.h"
#include "engine/core/app.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_state.h"

// Initialised at compile time, so that code running before main already finds the starting values
// here.
constinit EngineState qnEngine;

bool qnQuitRequested() { return qnEngine.quitRequested; }
void qnRequestQuit() { qnEngine.quitRequested = true; }
void qnCancelQuit() { qnEngine.quitRequested = false; }

void qnToggleFullscreen() {
    qnEngine.fullscreen = !qnEngine.fullscreen;
    // The desktop flavour covers the screen at the desktop's own resolution instead of switching
    // the display mode; 0 returns to a window.
    SDL_SetWindowFullscreen(qnEngine.window, qnEngine.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void qnToggleVSync() {
    qnEngine.vsync = !qnEngine.vsync;
    // The interval belongs to the current OpenGL context, so this must be called where that
    // context is current. 1 waits for a display refresh, 0 swaps at once.
    SDL_GL_SetSwapInterval(qnEngine.vsync ? 1 : 0);
}

bool qnFullscreen() { return qnEngine.fullscreen; }
bool qnVSync() { return qnEngine.vsync; }

void qnSetFullscreen(bool on) {
    // Setting the value already held makes no SDL call.
    if (on != qnEngine.fullscreen) qnToggleFullscreen();
}

void qnSetVSync(bool on) {
    if (on != qnEngine.vsync) qnToggleVSync();
}

bool qnMuteWhileAway() { return qnEngine.muteWhileAway; }
void qnSetMuteWhileAway(bool on) { qnEngine.muteWhileAway = on; }
double qnMasterVolume() { return qnEngine.masterVolume; }
void qnSetMasterVolume(double volume) { qnEngine.masterVolume = volume; }

double qnFrameTime() { return qnFrameState.frameTime; }

void qnPointer(double* x, double* y) {
    if (x) *x = qnFrameState.pointerX;
    if (y) *y = qnFrameState.pointerY;
}

bool qnHasFocus() { return qnFrameState.hasFocus; }

double qnWindowAspect() {
    int w = 0, h = 0;
    SDL_GetWindowSize(qnEngine.window, &w, &h);
    // A height of 0 gives 1.0 rather than a division by zero; 1280 x 720 gives about 1.78.
    return h ? static_cast<double>(w) / h : 1.0;
}

SDL_Window* qnWindow() { return qnEngine.window; }

List qnKeyBinds() { return qnKeyBindList; }

// There is one slot: a second call replaces the callback of the first.
void qnCaptureNextInput(void (*callback)(InputKey input)) { qnFrameState.captureCallback = callback; }

void qnSetGCPeriod(double seconds) { qnEngine.gcPeriod = seconds; }

void qnSetPostClearCallback(void (*callback)()) { qnEngine.postClearCallback = callback; }

void qnSetWindowIcon(const char* path) {
    SDL_Surface* icon = IMG_Load(path);
    if (!icon) {
        qnDiagnostic(DiagnosticTrace, "qnSetWindowIcon: cannot load \"%s\": %s", path ? path : "", IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(qnEngine.window, icon);
    // SDL keeps its own copy of the icon, so the surface can go.
    SDL_FreeSurface(icon);
}

void qnDoNothing(Box*) {}
