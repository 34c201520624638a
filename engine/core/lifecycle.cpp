// qnInit, qnQuit and qnFatal: every step in its order.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <glad/gl.h>

#include <cstdlib>

#include "engine/audio/mixer.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_source.h"
#include "engine/base/bulk.h"
#include "engine/base/dialog.h"
#include "engine/core/app.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_state.h"
#include "engine/core/gc.h"
#include "engine/core/settings_file.h"
#include "engine/ui/box.h"
#include "engine/ui/render.h"
#include "engine/ui/texture.h"

static const char* const kSettingsFile = "settings";
static const char* const kKeyBindsFile = "keybinds";

void qnFatal(const char* message, int code) {
    qnShowErrorBox("Fatal Engine Error", message);
    std::exit(code);
}

// Undoes steps 6 to 9 of qnInit before a start-up failure ends the process.
static void failStart(const char* message, int code, bool context, bool window) {
    if (context) SDL_GL_DeleteContext(qnEngine.glContext);
    if (window) SDL_DestroyWindow(qnEngine.window);
    SDL_Quit();
    qnFatal(message, code);
}

void qnInit(const char* title) {
    // 1.
    SDL_SetHint("SDL_WINDOWS_DISABLE_THREAD_NAMING", "1");
    // 2.
    qnSetDefaultFont("seguisym.ttf");
    // 3. The saved settings; without the file the defaults stand.
    SavedSettings saved;
    saved.fullscreen = qnEngine.fullscreen;
    saved.vsync = qnEngine.vsync;
    saved.muteWhileAway = qnEngine.muteWhileAway;
    saved.masterVolume = qnEngine.masterVolume;
    qnReadSettingsFile(kSettingsFile, &saved);
    qnEngine.fullscreen = saved.fullscreen;
    qnEngine.vsync = saved.vsync;
    qnEngine.muteWhileAway = saved.muteWhileAway;
    qnEngine.masterVolume = saved.masterVolume;
    // 4.
    qnReadKeyBindsFile(kKeyBindsFile);
    // 5.
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC |
                 SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
        qnFatal("Could not initialize SDL.", -1);
    // 6.
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (qnEngine.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (saved.maximised) flags |= SDL_WINDOW_MAXIMIZED;
    qnEngine.window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, saved.width, saved.height, flags);
    if (!qnEngine.window) failStart("Could not create window.", -2, false, false);
    // 7.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // 8.
    qnEngine.glContext = SDL_GL_CreateContext(qnEngine.window);
    if (!qnEngine.glContext) failStart("Could not create rendering context.", -3, false, true);
    // 9.
    const int glVersion = gladLoadGL(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress));
    if (!glVersion) failStart("Could not load OpenGL.", -420, true, true);
    // 10.
    if (GLAD_VERSION_MAJOR(glVersion) < 3) failStart("Insufficient OpenGL support.", -686, true, true);
    // 11.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // 12.
    SDL_GL_SetSwapInterval(qnEngine.vsync ? 1 : 0);
    // 13.
    if (TTF_Init() != 0) failStart("Could not initialize SDL_ttf.", -4, true, true);
    // 14.
    qnStartWorkers();
    // 15.
    qnCreateShaderPrograms();
    // 16.
    qnRegisterEngineGCHooks();
    // 17.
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
    // 1.
    qnListClear(&qnScheduledCalls, nullptr, true);
    // 2.
    qnStopWorkers();
    // 3.
    qnCloseAudio();
    qnFreeMixBuffer();
    // 4.
    SavedSettings saved;
    saved.fullscreen = qnEngine.fullscreen;
    saved.vsync = qnEngine.vsync;
    saved.muteWhileAway = qnEngine.muteWhileAway;
    saved.masterVolume = qnEngine.masterVolume;
    windowForSaving(&saved);
    qnWriteSettingsFile(kSettingsFile, saved);
    qnWriteKeyBindsFile(kKeyBindsFile);
    // 5.
    qnListClear(&qnPreRenderHooks, nullptr, true);
    qnListClear(&qnTextureUsedHooks, nullptr, true);
    qnListClear(&qnSoundSourceUsedHooks, nullptr, true);
    // 6.
    qnFreeKeyBinds();
    // 7.
    qnCloseFonts();
    // 8.
    qnListDestroyAll(&qnBoxes, destroyBoxItem);
    qnAllocatorRelease(&qnBoxAllocator);
    // 9.
    qnListDestroyAll(&qnTextures, freeTextureItem);
    qnAllocatorRelease(&qnTextureAllocator);
    // 10.
    qnFreeAllSounds();
    // 11.
    qnListClear(&qnScheduledCalls, nullptr, true);
    qnAllocatorRelease(&qnScheduledCallAllocator);
    // 12.
    qnFreeGCHooks();
    // 13.
    qnDestroyShaderPrograms();
    // 14.
    SDL_GL_DeleteContext(qnEngine.glContext);
    SDL_DestroyWindow(qnEngine.window);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    // 15.
    qnFreeAllSoundSources();
    // 16.
    std::exit(0);
}
