/*
 * Turns window-relative positions into pixels and puts hand-made SDL events on the queue, so their
 * effect shows only once a later frame has run. movePointer differs: it warps the real pointer and
 * runs the frames itself. The conversion uses the size in qnFrameState, so after a resize a frame
 * must run before positions match the new window.
 */
#include "tests/support/input.h"

#include <cmath>
#include <cstring>

#include "engine/core/app.h"
#include "engine/core/frame_state.h"
#include "engine/ui/box.h"
#include "engine/ui/geometry.h"
#include "tests/support/engine_main.h"

// Rounds instead of truncating: 0.29 of a width of 100 computes to just under 29 and must still
// give pixel 29.
static int toPixelX(double x) { return static_cast<int>(std::lround(x * qnFrameState.window.width)); }
static int toPixelY(double y) { return static_cast<int>(std::lround(y * qnFrameState.window.height)); }

void pushButton(bool down, uint8_t button, double x, double y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(qnWindow());
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = toPixelX(x);
    e.button.y = toPixelY(y);
    SDL_PushEvent(&e);
}

void pushPress(uint8_t button, double x, double y) { pushButton(true, button, x, y); }
void pushRelease(uint8_t button, double x, double y) { pushButton(false, button, x, y); }

void pushKey(bool down, SDL_Keycode symbol, bool repeat, uint16_t modifiers) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(qnWindow());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = symbol;
    // The scancode is looked up in the current keyboard layout, so it can differ between machines
    // for the same symbol.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(symbol);
    e.key.keysym.mod = modifiers;
    SDL_PushEvent(&e);
}

void pushKeyStroke(SDL_Keycode symbol, uint16_t modifiers) {
    pushKey(true, symbol, false, modifiers);
    pushKey(false, symbol, false, modifiers);
}

void pushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(qnWindow());
    // The event starts zeroed and its last byte is never written, so the text stays terminated;
    // longer text is cut, possibly inside a UTF-8 character.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

void pushWheel(int notches) { pushWheelMotion(0, notches); }

void pushWheelMotion(int x, int y, uint32_t direction) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SDL_GetWindowID(qnWindow());
    e.wheel.x = x;
    e.wheel.y = y;
    // The precise fields repeat the whole notches, so a reader of either pair sees the same
    // movement.
    e.wheel.preciseX = static_cast<float>(x);
    e.wheel.preciseY = static_cast<float>(y);
    e.wheel.direction = direction;
    SDL_PushEvent(&e);
}

bool movePointer(double x, double y) {
    const int px = toPixelX(x), py = toPixelY(y);
    for (int attempt = 0; attempt < 400; attempt++) {
        // Warps on attempts 0, 50, 100 and so on, leaving the frames between them for the move to
        // reach the engine. The check below compares whole pixels, as the fractions need not match
        // exactly.
        if (attempt % 50 == 0) SDL_WarpMouseInWindow(qnWindow(), px, py);
        runFrames(1);
        if (toPixelX(qnFrameState.pointerX) == px && toPixelY(qnFrameState.pointerY) == py) return true;
        SDL_Delay(2);
    }
    return false;
}

void pushClick(double x, double y, uint8_t button) {
    pushPress(button, x, y);
    pushRelease(button, x, y);
}

void boxCentre(const Box* box, double* x, double* y) {
    double bx = box->x, by = box->y, bw = box->w, bh = box->h;
    // Works on copies, so the box keeps its own position and size.
    if (box->keepAspect) qnKeepAspect(qnFrameState.window.aspect, qnFrameState.window.inverse, &bx, &by, &bw, &bh);
    *x = bx + bw / 2;
    *y = by + bh / 2;
}

void pushClickOnBox(const Box* box, uint8_t button) {
    double x, y;
    boxCentre(box, &x, &y);
    pushClick(x, y, button);
}

void pushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}
