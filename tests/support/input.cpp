#include "tests/support/input.h"

#include <SDL.h>

#include "engine/core/frame_state.h"
#include "engine/ui/box.h"

void pushClick(double x, double y, uint8_t button) {
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(x * qnFrameState.windowWidth);
    e.button.y = static_cast<int>(y * qnFrameState.windowHeight);
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void boxCentre(const Box* box, double* x, double* y) {
    double bx = box->x, by = box->y, bw = box->w, bh = box->h;
    if (box->keepAspect) qnKeepAspect(qnFrameState.windowAspect, qnFrameState.inverseAspect, &bx, &by, &bw, &bh);
    *x = bx + bw / 2;
    *y = by + bh / 2;
}

void pushClickOnBox(const Box* box, uint8_t button) {
    double x, y;
    boxCentre(box, &x, &y);
    pushClick(x, y, button);
}

void pushQuit() {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}
