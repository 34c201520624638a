/*
 * Checks, on Unix systems only, that SDL can reach a real display, and otherwise ends the process
 * with a message. The environment is looked at first because it needs no SDL; only then is the
 * video started and the driver SDL settled on compared with those that show nothing.
 */
#include "game/platform/display.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/fatal_codes.h"

// A variable that is set but empty counts as not set.
static bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

[[noreturn]] static void noDisplay(const std::string& why) {
    std::fprintf(stderr,
                 "rowdrop: no display available: %s. Start Rowdrop in a desktop session, or name a video driver in "
                 "SDL_VIDEODRIVER.\n",
                 why.c_str());
    std::fflush(stderr);
    std::exit(FatalNoDisplay);
}

// What names the display that could not be reached: "DISPLAY=:0", and so on.
static std::string namedDisplays() {
    std::string named;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!isSet(name)) continue;
        if (!named.empty()) named += ", ";
        named += std::string(name) + "=" + std::getenv(name);
    }
    return named;
}

void requireDisplay() {
#if defined(__unix__)
    if (isSet("SDL_VIDEODRIVER")) return;
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) noDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
    // Video that cannot start at all is qnInit's to report.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* unseen : {"offscreen", "dummy", "evdev"}) {
        // A null driver name matches none of the three, so the start goes on. On a match SDL is
        // shut down before noDisplay, which exits and does not return.
        if (!driver || std::strcmp(driver, unseen) != 0) continue;
        SDL_Quit();
        noDisplay("cannot open the display (" + namedDisplays() + ")");
    }
#endif
}
