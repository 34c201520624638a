/*
 * Runs one frame for a screen's loop, unless quitting was requested beforehand.
 */
#include "game/ui/screen.h"

#include "engine/core/app.h"
#include "engine/core/frame.h"

bool screenFrame() {
    if (qnQuitRequested()) return false;
    qnFrame();
    return true;
}
