/*
 * Reports an error in two places, standard error and a modal box.
 */
#include "engine/base/dialog.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

void qnShowErrorBox(const char* title, const char* message) {
    // Written and flushed before the box, which blocks until it is dismissed.
    std::fprintf(stderr, "%s: %s\n", title, message);
    std::fflush(stderr);
    const char* quiet = std::getenv("QUARN_NO_DIALOGS");
    if (quiet && *quiet) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, message, nullptr);
}
