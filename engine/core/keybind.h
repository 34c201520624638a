// Key binds: named actions holding one input (a key, a mouse button or a
// wheel direction) and the callbacks run when it is pressed or released.
// Found or created by name; a saved choice (the "keybinds" file) overrides
// the default given in code because loading creates the binds first.
#pragma once
#include <cstdint>

#include "engine/base/allocator.h"
#include "engine/base/list.h"

// What sort of input an InputKey names. A kind read from the "keybinds"
// file may hold any other value: it is kept as read and matches no event.
enum InputKind : uint8_t {
    InputUnassigned = 0,
    InputKeyboard = 1,  // code: SDL key symbol
    InputMouse = 2,     // code: button number, 1 left, 2 middle, 3 right, 4, 5
    InputWheel = 3,     // code: 1 turned away from the user (up), 0 toward (down)
};

struct InputKey {
    uint32_t code = 0;                 // meaning depends on kind
    InputKind kind = InputUnassigned;  // what sort of input
};

constexpr InputKey qnKeyboardInput(uint32_t symbol) { return InputKey{symbol, InputKeyboard}; }
constexpr InputKey qnMouseInput(uint32_t button) { return InputKey{button, InputMouse}; }
constexpr InputKey qnWheelInput(bool up) { return InputKey{up ? 1u : 0u, InputWheel}; }

// The 64-bit form: code in the low 32 bits, kind in the next 8
// (keyboard Escape is 0x10000001B).
constexpr uint64_t qnInputKeyWord(InputKey k) { return static_cast<uint64_t>(k.kind) << 32 | k.code; }
constexpr InputKey qnInputKeyFromWord(uint64_t w) {
    return InputKey{static_cast<uint32_t>(w), static_cast<InputKind>(static_cast<uint8_t>(w >> 32))};
}

struct KeyBind {
    char* name = nullptr;                     // owned; unique among binds
    void (*onDown)(KeyBind* bind) = nullptr;  // run when the bound input is pressed; may be null
    void (*onUp)(KeyBind* bind) = nullptr;    // run when it is released; may be null
    InputKey key;                             // the bound input
    bool held = false;                        // between press and release; never for wheel inputs
};

extern List qnKeyBindList;            // "Quarn: Key Binds", creation order
extern Allocator qnKeyBindAllocator;  // "Quarn: Key Bind Allocator"

// The first bind named name, unchanged (its key is not reset); otherwise a
// new bind on defaultKey with no callbacks, appended to the list.
KeyBind* qnBind(const char* name, InputKey defaultKey);
// Serve every bind on input, in creation order.
void qnKeyDown(InputKey input);
void qnKeyUp(InputKey input);
// Kinds must match; keyboard codes compare all 32 bits, others the low 8.
bool qnKeyEqual(InputKey a, InputKey b);
void qnFreeKeyBind(KeyBind* bind);
// Frees every KeyBind, then the List's storage and the Allocator's blocks.
void qnFreeKeyBinds();
