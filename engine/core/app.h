// Start and stop of the engine: the window, the OpenGL context, the engine
// settings, the quit flag and the fatal stop, with the accessors through
// which the game and the add-ons read and change engine state.
#pragma once
#include <cstdint>

#include "engine/base/fatal_codes.h"
#include "engine/base/list.h"
#include "engine/core/keybind.h"

struct Box;
struct SDL_Window;

// Where qnInit reads "settings" and "keybinds" and qnQuit writes them back:
// a folder path, copied. Absent or empty, as at start, is the working
// directory. Set it before qnInit; the files' bytes are the same wherever
// they are kept.
void qnSetSettingsFolder(const char* folder);

// Reads "settings" and "keybinds", opens the window and the OpenGL 3.0
// context, starts the workers, builds the shader programs and registers the
// garbage-collection hooks. Returns only on success: every failure ends the
// process through qnFatal.
void qnInit(const char* title);
// Stops the workers, writes "settings" and "keybinds", frees every registry
// and the context, and exits with code 0.
[[noreturn]] void qnQuit();
// Error box "Fatal Engine Error" with the message (also printed on standard
// error; the box is skipped under QUARN_NO_DIALOGS), then exit with code,
// one of the table in fatal_codes.h.
[[noreturn]] void qnFatal(const char* message, FatalCode code);

bool qnQuitRequested();
void qnRequestQuit();
void qnCancelQuit();

void qnToggleFullscreen();  // desktop-resolution fullscreen, or back to a window
void qnToggleVSync();
bool qnFullscreen();
bool qnVSync();
void qnSetFullscreen(bool on);  // toggles only when different
void qnSetVSync(bool on);

bool qnMuteWhileAway();
void qnSetMuteWhileAway(bool on);
double qnMasterVolume();
void qnSetMasterVolume(double volume);

double qnFrameTime();                  // duration of the last frame, seconds
void qnPointer(double* x, double* y);  // window-relative; either output may be null
bool qnHasFocus();                     // as seen by the last frame
double qnWindowAspect();               // width / height, queried now
SDL_Window* qnWindow();

// A copy of the key-bind List record, to walk the binds without changing it.
List qnKeyBinds();
// The next key press, mouse button press or wheel notch goes to callback
// instead of the key binds, once.
void qnCaptureNextInput(void (*callback)(InputKey input));

void qnSetGCPeriod(double seconds);
// Run by the render pass after clearing a frame, before drawing boxes.
void qnSetPostClearCallback(void (*callback)());
// A file that cannot be loaded changes nothing.
void qnSetWindowIcon(const char* path);

// A click callback that does nothing: boxes given it swallow clicks.
void qnDoNothing(Box* box);
