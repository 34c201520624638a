/*
 * Runs one frame and tells a screen's loop whether to go on.
 */
#include "game/screen.h"

#include "engine/core/app.h"
#include "engine/core/frame.h"

bool screenStep(const uint8_t* flag) {
    if (qnQuitRequested()) return false;
    qnFrame();
    return *flag == 0;
}
