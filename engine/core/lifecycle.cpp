// qnInit, qnQuit and qnFatal: every step in its order.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <glad/gl.h>

#include <cstdlib>
#include <string>

#include "engine/audio/mixer.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_source.h"
#include "engine/base/bulk.h"
#include "engine/base/diagnostic.h"
#include "engine/base/dialog.h"
#include "engine/base/fatal_codes.h"
#include "engine/base/text.h"
#include "engine/core/app.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_state.h"
#include "engine/core/gc.h"
#include "engine/core/settings_file_internal.h"
#include "engine/ui/box.h"
#include "engine/ui/render.h"
#include "engine/ui/texture.h"

static const char* const SettingsFile = "settings";
static const char* const KeyBindsFile = "keybinds";

void qnSetSettingsFolder(const char* folder) { qnStrCopyInPlace(&qnEngine.settingsFolder, folder); }

// Where one of the two files is kept: in the settings folder when one is
// set, else in the working directory under its bare name.
static std::string settingsPath(const char* file) {
    const char* folder = qnEngine.settingsFolder;
    if (!folder || !*folder) return file;
    std::string path = folder;
    if (path.back() != '/') path += '/';
    return path + file;
}

void qnFatal(const char* message, FatalCode code) {
    qnShowErrorBox("Fatal Engine Error", message);
    std::exit(code);
}

// Undoes what qnInit made of the window and the context before a start-up
// failure ends the process.
static void failStart(const char* message, FatalCode code, bool context, bool window) {
    if (context) SDL_GL_DeleteContext(qnEngine.glContext);
    if (window) SDL_DestroyWindow(qnEngine.window);
    SDL_Quit();
    qnFatal(message, code);
}

// The engine settings as the "settings" file holds them.
static SavedSettings currentSettings() {
    SavedSettings s;
    s.fullscreen = qnEngine.fullscreen;
    s.vsync = qnEngine.vsync;
    s.muteWhileAway = qnEngine.muteWhileAway;
    s.masterVolume = qnEngine.masterVolume;
    return s;
}

void qnInit(const char* title) {
    // On Windows SDL names its threads by raising an exception meant for a
    // debugger; not every environment survives that.
    SDL_SetHint("SDL_WINDOWS_DISABLE_THREAD_NAMING", "1");
    qnSetDefaultFont("seguisym.ttf");

    // Read the saved settings and key binds; without the files the defaults
    // stand. The key binds come first so that they win over the defaults
    // the add-ons give when they bind later.
    SavedSettings saved = currentSettings();
    qnReadSettingsFile(settingsPath(SettingsFile).c_str(), &saved);
    qnEngine.fullscreen = saved.fullscreen;
    qnEngine.vsync = saved.vsync;
    qnEngine.muteWhileAway = saved.muteWhileAway;
    qnEngine.masterVolume = saved.masterVolume;
    qnReadKeyBindsFile(settingsPath(KeyBindsFile).c_str());

    // Start SDL and open the window at the saved size.
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC |
                 SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
        qnFatal("Could not initialize SDL.", FatalSdlInit);
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (qnEngine.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (saved.maximised) flags |= SDL_WINDOW_MAXIMIZED;
    qnEngine.window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, saved.width, saved.height, flags);
    if (!qnEngine.window) failStart("Could not create window.", FatalWindow, false, false);

    // Make the OpenGL context, load OpenGL and require version 3.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    qnEngine.glContext = SDL_GL_CreateContext(qnEngine.window);
    if (!qnEngine.glContext) failStart("Could not create rendering context.", FatalContext, false, true);
    const int glVersion = gladLoadGL(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress));
    if (!glVersion) failStart("Could not load OpenGL.", FatalOpenGlLoad, true, true);
    if (GLAD_VERSION_MAJOR(glVersion) < 3) failStart("Insufficient OpenGL support.", FatalOpenGlVersion, true, true);

    // Set up drawing: alpha blending for every box, the saved v-sync.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    SDL_GL_SetSwapInterval(qnEngine.vsync ? 1 : 0);

    if (TTF_Init() != 0) failStart("Could not initialize SDL_ttf.", FatalTtfInit, true, true);

    // Start the workers, build the shader programs, register the engine's
    // garbage-collection hooks.
    qnStartWorkers();
    qnCreateShaderPrograms();
    qnRegisterEngineGCHooks();

    // The first frame's time counts from here.
    qnFrameState.frameStart = SDL_GetPerformanceCounter();
}

// Un-maximises the window so that the size saved is its normal one. On some
// window systems (X11) the window manager answers later: SDL drops the
// maximised flag at once, but the size changes only when the manager's reply
// is pumped. So wait, within a bound, for the size to change; a manager that
// restores to the same size, or no manager at all, costs the whole bound.
static void restoreForSaving() {
    // Catch up with notices already sent, so the maximised size is current.
    SDL_PumpEvents();
    int maxW = 0, maxH = 0;
    SDL_GetWindowSize(qnEngine.window, &maxW, &maxH);
    SDL_RestoreWindow(qnEngine.window);
    if (qnEngine.fullscreen) return;  // the size is not saved then
    const uint64_t deadline = SDL_GetTicks64() + 500;
    for (;;) {
        SDL_PumpEvents();
        int w = 0, h = 0;
        SDL_GetWindowSize(qnEngine.window, &w, &h);
        if (w != maxW || h != maxH || SDL_GetTicks64() >= deadline) return;
        SDL_Delay(5);
    }
}

// The size saved for the window: its normal (restored) size, or 1280 x 720
// when fullscreen, since the windowed size is not kept.
static void windowForSaving(SavedSettings* s) {
    const uint32_t flags = SDL_GetWindowFlags(qnEngine.window);
    s->maximised = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    if (s->maximised) restoreForSaving();
    if (qnEngine.fullscreen) {
        s->width = 1280;
        s->height = 720;
    } else {
        SDL_GetWindowSize(qnEngine.window, &s->width, &s->height);
    }
}

static void destroyBoxItem(void* box) { qnDestroyBox(static_cast<Box*>(box)); }
static void freeTextureItem(void* texture) { qnFreeTexture(static_cast<Texture*>(texture)); }

void qnQuit() {
    // Stop every other thread first: drop the queued calls, end the workers,
    // close the audio device.
    qnListClear(&qnScheduledCalls, nullptr, true);
    qnStopWorkers();
    qnCloseAudio();
    qnFreeMixBuffer();

    // Save the settings and key binds while the window still exists.
    // (A block of its own: the paths are gone before the process ends.)
    {
        SavedSettings saved = currentSettings();
        windowForSaving(&saved);
        const std::string settings = settingsPath(SettingsFile), keyBinds = settingsPath(KeyBindsFile);
        if (!qnWriteSettingsFile(settings.c_str(), saved))
            qnDiagnostic(DiagnosticTrace, "qnQuit: cannot write \"%s\"", settings.c_str());
        if (!qnWriteKeyBindsFile(keyBinds.c_str()))
            qnDiagnostic(DiagnosticTrace, "qnQuit: cannot write \"%s\"", keyBinds.c_str());
    }

    // Empty the hook Lists; the hooks themselves belong to their owners.
    qnListClear(&qnPreRenderHooks, nullptr, true);
    qnListClear(&qnTextureUsedHooks, nullptr, true);
    qnListClear(&qnSoundSourceUsedHooks, nullptr, true);

    // Free every registry, in the order that leaves nobody pointing at what
    // is already gone: binds, fonts, boxes, textures, sounds, calls, hooks.
    qnFreeKeyBinds();
    qnCloseFonts();
    qnListDestroyAll(&qnBoxes, destroyBoxItem);
    qnAllocatorRelease(&qnBoxAllocator);
    qnListDestroyAll(&qnTextures, freeTextureItem);
    qnAllocatorRelease(&qnTextureAllocator);
    qnFreeAllSounds();
    qnListClear(&qnScheduledCalls, nullptr, true);
    qnAllocatorRelease(&qnScheduledCallAllocator);
    qnFreeGCHooks();

    // Release the GPU side, the window and the libraries.
    qnDestroyShaderPrograms();
    SDL_GL_DeleteContext(qnEngine.glContext);
    SDL_DestroyWindow(qnEngine.window);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();

    // Last, the sound sources: freeing one waits for its loader thread.
    qnFreeAllSoundSources();
    qnStrCopyInPlace(&qnEngine.settingsFolder, nullptr);  // the settings folder's name, the last text held
    std::exit(0);
}
