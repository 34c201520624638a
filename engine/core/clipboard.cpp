#include "engine/core/clipboard.h"

#include <SDL.h>

#include "engine/base/text.h"
#include "engine/core/frame_state.h"

char* qnClipboardText() {
    if (!SDL_HasClipboardText()) return nullptr;
    // SDL's copy is freed with SDL_free: hand the caller one of our own.
    char* text = SDL_GetClipboardText();
    if (!text) return nullptr;
    char* copy = text[0] ? qnStrDup(text) : nullptr;
    SDL_free(text);
    return copy;
}

bool qnSetClipboardText(const char* text) { return SDL_SetClipboardText(text ? text : "") == 0; }

bool qnControlHeld() {
    const unsigned held =
        qnFrameState.routingKey ? qnFrameState.keyModifiers : static_cast<unsigned>(SDL_GetModState());
    return (held & KMOD_CTRL) != 0;
}
