// A small program that starts and stops the engine as a test tells it, so
// that whatever ends the process (qnQuit, qnFatal) runs in a child process.
// Each argument is one step, run in order:
//   init                    qnInit
//   report                  prints the window and engine state, "name value" lines
//   bind:NAME:KIND:CODE     qnBind with that default input
//   fullscreen:0|1  vsync:0|1  mute:0|1  volume:X   the setters
//   maximise                maximises the window and waits for the flag
//   maximise-and-grow       the same, then waits for the window manager to enlarge it
//   size:W:H                resizes the window and waits for the size
//   frames:N                runs N frames
//   quit                    qnQuit
//   fatal:CODE:MESSAGE      qnFatal
//   trace                   installs a log callback that prints "trace LINE" for every diagnostic
//   icon:PATH  image:PATH  font:PATH   qnSetWindowIcon, qnLoadImage, qnLoadFont
//   settings-folder:PATH    qnSetSettingsFolder (before init)
#include <SDL.h>
#include <glad/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/diagnostic.h"
#include "engine/core/app.h"
#include "engine/core/frame.h"
#include "engine/ui/texture.h"

static void report() {
    SDL_Window* w = qnWindow();
    const uint32_t flags = SDL_GetWindowFlags(w);
    std::printf("opengl %d\n", (flags & SDL_WINDOW_OPENGL) != 0);
    std::printf("resizable %d\n", (flags & SDL_WINDOW_RESIZABLE) != 0);
    std::printf("fullscreen-desktop %d\n", (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP);
    std::printf("maximised %d\n", (flags & SDL_WINDOW_MAXIMIZED) != 0);
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &width, &height);
    std::printf("position %d %d\n", x, y);
    std::printf("size %d %d\n", width, height);
    SDL_Rect desktop;
    SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(w), &desktop);
    std::printf("desktop %d %d\n", desktop.w, desktop.h);
    std::printf("title %s\n", SDL_GetWindowTitle(w));
    std::printf("swap-interval %d\n", SDL_GL_GetSwapInterval());
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    std::printf("gl-major %d\n", major);
    std::printf("blend %d\n", glIsEnabled(GL_BLEND) == GL_TRUE);
    std::printf("setting-fullscreen %d\n", qnFullscreen());
    std::printf("setting-vsync %d\n", qnVSync());
    std::printf("setting-mute %d\n", qnMuteWhileAway());
    std::printf("setting-volume %.17g\n", qnMasterVolume());
    const List binds = qnKeyBinds();
    std::printf("binds %llu\n", static_cast<unsigned long long>(binds.count));
    for (uint64_t i = 0; i < binds.count; i++) {
        const KeyBind* b = qnListAt<KeyBind>(&binds, i);
        std::printf("bind %s|%u|%u\n", b->name, b->key.kind, b->key.code);
    }
    std::fflush(stdout);
}

static void printTrace(DiagnosticKind, const char* line) {
    std::printf("trace %s\n", line);
    std::fflush(stdout);
}

// Pumps events until done() holds, for at most a second: the window system
// answers some requests later.
template <typename Done>
static void pumpUntil(Done done) {
    for (int i = 0; i < 200 && !done(); i++) {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
}

static bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        const std::string step = argv[i];
        const std::string rest = step.substr(step.find(':') + 1);
        if (step == "init") {
            qnInit("Quarn lifecycle driver");
        } else if (step == "report") {
            report();
        } else if (startsWith(step, "bind:")) {
            // The name may hold anything but the last two colons.
            const size_t codeAt = rest.rfind(':'), kindAt = rest.rfind(':', codeAt - 1);
            InputKey key;
            key.kind = static_cast<InputKind>(std::strtoul(rest.c_str() + kindAt + 1, nullptr, 0));
            key.code = static_cast<uint32_t>(std::strtoul(rest.c_str() + codeAt + 1, nullptr, 0));
            qnBind(rest.substr(0, kindAt).c_str(), key);
        } else if (startsWith(step, "fullscreen:")) {
            qnSetFullscreen(rest == "1");
            pumpUntil([&] { return ((SDL_GetWindowFlags(qnWindow()) & SDL_WINDOW_FULLSCREEN) != 0) == (rest == "1"); });
        } else if (startsWith(step, "vsync:")) {
            qnSetVSync(rest == "1");
        } else if (startsWith(step, "mute:")) {
            qnSetMuteWhileAway(rest == "1");
        } else if (startsWith(step, "volume:")) {
            qnSetMasterVolume(std::strtod(rest.c_str(), nullptr));
        } else if (step == "maximise" || step == "maximise-and-grow") {
            int w0 = 0, h0 = 0;
            SDL_GetWindowSize(qnWindow(), &w0, &h0);
            SDL_MaximizeWindow(qnWindow());
            pumpUntil([] { return (SDL_GetWindowFlags(qnWindow()) & SDL_WINDOW_MAXIMIZED) != 0; });
            // With a window manager, also wait until it has enlarged the window.
            if (step == "maximise-and-grow")
                pumpUntil([&] {
                    int w = 0, h = 0;
                    SDL_GetWindowSize(qnWindow(), &w, &h);
                    return w != w0 || h != h0;
                });
        } else if (startsWith(step, "size:")) {
            const int w = std::atoi(rest.c_str()), h = std::atoi(rest.c_str() + rest.find(':') + 1);
            SDL_SetWindowSize(qnWindow(), w, h);
            pumpUntil([&] {
                int cw = 0, ch = 0;
                SDL_GetWindowSize(qnWindow(), &cw, &ch);
                return cw == w && ch == h;
            });
        } else if (startsWith(step, "frames:")) {
            for (int n = std::atoi(rest.c_str()); n > 0; n--) qnFrame();
        } else if (step == "trace") {
            qnSetDiagnosticCallback(printTrace);
        } else if (startsWith(step, "icon:")) {
            qnSetWindowIcon(rest.c_str());
        } else if (startsWith(step, "image:")) {
            qnLoadImage(rest.c_str());
        } else if (startsWith(step, "font:")) {
            qnLoadFont(rest.c_str());
        } else if (startsWith(step, "settings-folder:")) {
            qnSetSettingsFolder(rest.c_str());
        } else if (step == "quit") {
            qnQuit();
        } else if (startsWith(step, "fatal:")) {
            const size_t colon = rest.find(':');
            qnFatal(rest.substr(colon + 1).c_str(), static_cast<FatalCode>(std::atoi(rest.substr(0, colon).c_str())));
        } else {
            std::fprintf(stderr, "lifecycle_driver: unknown step %s\n", step.c_str());
            return 3;
        }
    }
    return 0;
}
