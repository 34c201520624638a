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
    Box* box;
    char* text;  // owned; null stands for the empty text
    void (*onTextChanged)(TypingBox* tb);
    void (*onCommit)(TypingBox* tb);
    void (*onActivate)(TypingBox* tb);
    void (*onFocusLost)(TypingBox* tb);
    int64_t listIndex;
    uint8_t colour[4];        // r, g, b, a: normal look (191, 191, 191, 255)
    uint8_t hoverColour[4];   // hover look (223, 223, 223, 255)
    uint8_t activeColour[4];  // while active (255, 255, 255, 255)
    bool clearOnActivate;     // true at creation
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
