/*
 * Turns boxes into text fields and routes typing to the one held in qnActiveTypingBox. Keys and
 * text edit that box's string, and every edit is followed by qnRefreshTypingBox, which renders the
 * string into the box's textures. Commit, lost focus, destruction and a switch to another box all
 * end the typing through qnDeactivateTypingBox, the one place that clears the active pointer.
 */
#include "engine/ui/typing_box.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/base/text.h"
#include "engine/core/frame_state.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"

List qnTypingBoxes = qnListMake("Quarn: Typing Boxes", QN_INDEX_FIELD(TypingBox, listIndex), false, 8, true);
Allocator qnTypingBoxAllocator =
    qnAllocatorMake("Quarn: Typing Box Allocator", sizeof(TypingBox), NoIndexField, 8, false);
TypingBox* qnActiveTypingBox;

// Red lands in the lowest byte and alpha in the highest: {191, 191, 191, 255} becomes 0xFFBFBFBF.
static uint32_t colourWord(const uint8_t c[4]) {
    return static_cast<uint32_t>(c[0]) | static_cast<uint32_t>(c[1]) << 8 | static_cast<uint32_t>(c[2]) << 16 |
           static_cast<uint32_t>(c[3]) << 24;
}

static void activateOnClick(Box* box) {
    // The click handler receives only the Box, so its typing box is found by searching the list.
    for (uint64_t i = 0; i < qnTypingBoxes.count; i++) {
        TypingBox* tb = qnListAt<TypingBox>(&qnTypingBoxes, i);
        if (tb->box == box) {
            qnActivateTypingBox(tb);
            return;
        }
    }
}

TypingBox* qnCreateTypingBox(Box* box, bool activate) {
    TypingBox* tb = qnAllocatorNew<TypingBox>(&qnTypingBoxAllocator);
    tb->box = box;
    box->onLeftClick = activateOnClick;
    qnListAdd(&qnTypingBoxes, tb);
    if (activate) qnActivateTypingBox(tb);
    return tb;
}

void qnDestroyTypingBox(TypingBox* tb) {
    // Deactivating refreshes the box, so it must happen while tb->box and tb->text still exist.
    if (qnActiveTypingBox == tb) qnDeactivateTypingBox();
    qnListRemove(&qnTypingBoxes, tb);
    qnDestroyBox(tb->box);
    std::free(tb->text);
    qnAllocatorFree(&qnTypingBoxAllocator, tb);
}

void qnActivateTypingBox(TypingBox* tb) {
    if (qnActiveTypingBox) qnDeactivateTypingBox();
    SDL_StartTextInput();
    qnFrameState.caretTimer = 0;
    qnFrameState.caretVisible = true;
    qnActiveTypingBox = tb;
    if (tb->onActivate) tb->onActivate(tb);
    if (tb->clearOnActivate && tb->text) {
        std::free(tb->text);
        tb->text = nullptr;
    }
    qnRefreshTypingBox(tb);
}

void qnDeactivateTypingBox() {
    SDL_StopTextInput();
    TypingBox* was = qnActiveTypingBox;
    // Cleared before the refresh, which chooses between the caret look and the normal one by
    // comparing with this pointer.
    qnActiveTypingBox = nullptr;
    if (was) qnRefreshTypingBox(was);
}

void qnRefreshTypingBox(TypingBox* tb) {
    Font* font = qnLabelFont();
    if (tb == qnActiveTypingBox) {
        // The off phase of the blink appends a space, so the string is never empty: qnRenderText
        // would give an active box without text a null texture.
        char* shown = qnStrAppendChar(tb->text, qnFrameState.caretVisible ? '|' : ' ');
        tb->box->texture = qnRenderText(shown, colourWord(tb->activeColour), font);
        std::free(shown);
        tb->box->hoverTexture = tb->box->texture;
    } else {
        tb->box->texture = qnRenderText(tb->text, colourWord(tb->colour), font);
        tb->box->hoverTexture = qnRenderText(tb->text, colourWord(tb->hoverColour), font);
    }
}

void qnSetTypingBoxText(TypingBox* tb, const char* text) {
    qnStrCopyInPlace(&tb->text, text);  // text may be the box's own
    qnRefreshTypingBox(tb);
}

void qnTypingBoxKey(uint32_t symbol) {
    TypingBox* tb = qnActiveTypingBox;
    if (!tb) return;
    if (symbol == SDLK_BACKSPACE) {
        qnStrDropLastInPlace(&tb->text);
        qnRefreshTypingBox(tb);
    } else if (symbol == SDLK_RETURN || symbol == SDLK_KP_ENTER) {
        if (tb->onCommit) tb->onCommit(tb);
        // The commit ends this box's typing only: the callback may have
        // ended it already, destroyed the box, or moved on to another box.
        if (qnActiveTypingBox == tb) qnDeactivateTypingBox();
    }
}

void qnTypingBoxInput(const char* utf8) {
    TypingBox* tb = qnActiveTypingBox;
    if (!tb) return;
    qnStrConcatInPlace(&tb->text, utf8);
    qnRefreshTypingBox(tb);
    // Called last, with the new text already rendered; tb is not touched afterwards, so the
    // callback may destroy it.
    if (tb->onTextChanged) tb->onTextChanged(tb);
}

void qnTypingBoxFocusLost() {
    TypingBox* tb = qnActiveTypingBox;
    if (!tb) return;
    // Stopped before the callback: if that activates another box, the text input it starts must
    // stay on.
    SDL_StopTextInput();
    if (tb->onFocusLost) tb->onFocusLost(tb);
    // As for a commit: only this box's typing ends here.
    if (qnActiveTypingBox == tb) qnDeactivateTypingBox();
}
