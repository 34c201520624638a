// Typing boxes: a Box turned into a one-line text field. Clicking it makes
// it the active typing box: typed text is appended byte by byte, Backspace
// removes one byte, Return or keypad Enter commits, and any left press ends
// the typing. At most one is active.
#pragma once
#include <cstdint>

#include "engine/base/allocator.h"
#include "engine/base/list.h"

struct Box;

struct TypingBox {
    Box* box = nullptr;                              // shows the text and is clicked to type
    char* text = nullptr;                            // owned; null stands for the empty text
    void (*onTextChanged)(TypingBox* tb) = nullptr;  // after typed text was appended
    void (*onCommit)(TypingBox* tb) = nullptr;       // on Return or keypad Enter, before the typing ends
    void (*onActivate)(TypingBox* tb) = nullptr;     // on activation, before the text may be cleared
    void (*onFocusLost)(TypingBox* tb) = nullptr;    // when a left press ends the typing
    int64_t listIndex = 0;                           // kept by "Quarn: Typing Boxes"
    uint8_t colour[4] = {191, 191, 191, 255};        // r, g, b, a: normal look
    uint8_t hoverColour[4] = {223, 223, 223, 255};   // hover look
    uint8_t activeColour[4] = {255, 255, 255, 255};  // while active
    bool clearOnActivate = true;                     // each activation starts from empty text
};

extern List qnTypingBoxes;              // "Quarn: Typing Boxes"
extern Allocator qnTypingBoxAllocator;  // "Quarn: Typing Box Allocator"
extern TypingBox* qnActiveTypingBox;

// Takes over the box's onLeftClick; the box's textures are left as they are
// until the first refresh.
TypingBox* qnCreateTypingBox(Box* box, bool activate);
// Ends its typing if active, and destroys its Box.
void qnDestroyTypingBox(TypingBox* tb);
void qnActivateTypingBox(TypingBox* tb);
void qnDeactivateTypingBox();
void qnRefreshTypingBox(TypingBox* tb);
void qnSetTypingBoxText(TypingBox* tb, const char* text);

// Frame-step entry points, called only while a typing box is active.
void qnTypingBoxKey(uint32_t symbol);
void qnTypingBoxInput(const char* utf8);
void qnTypingBoxFocusLost();
