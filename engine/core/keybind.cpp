/*
 * Serves a press or release by walking one list of binds from front to back, so several binds on
 * the same input all run. qnBind searches that list by name before it adds to it. A record and its
 * name are freed together through qnFreeKeyBind.
 */
#include "engine/core/keybind.h"

#include <cstdlib>

#include "engine/base/text.h"

List qnKeyBindList = qnListMake("Quarn: Key Binds", NoIndexField, false, 8, true);
Allocator qnKeyBindAllocator = qnAllocatorMake("Quarn: Key Bind Allocator", sizeof(KeyBind), NoIndexField, 32, false);

KeyBind* qnBind(const char* name, InputKey defaultKey) {
    for (uint64_t i = 0; i < qnKeyBindList.count; i++) {
        KeyBind* b = qnListAt<KeyBind>(&qnKeyBindList, i);
        if (qnStrEqual(b->name, name)) return b;
    }
    KeyBind* b = qnAllocatorNew<KeyBind>(&qnKeyBindAllocator);
    b->key = defaultKey;
    b->name = qnStrDup(name);
    qnListAdd(&qnKeyBindList, b);
    return b;
}

bool qnKeyEqual(InputKey a, InputKey b) {
    if (a.kind != b.kind) return false;
    if (a.kind == InputKeyboard) return a.code == b.code;
    // Only the low byte counts here, so mouse codes 0x101 and 1 match.
    return (a.code & 0xff) == (b.code & 0xff);
}

// A callback may create binds (appending to the list), so the list is
// re-read at every step.
void qnKeyDown(InputKey input) {
    for (uint64_t i = 0; i < qnKeyBindList.count; i++) {
        KeyBind* b = qnListAt<KeyBind>(&qnKeyBindList, i);
        if (!qnKeyEqual(b->key, input)) continue;
        // No release follows a wheel notch, so held would stay true.
        if (b->key.kind != InputWheel) b->held = true;
        if (b->onDown) b->onDown(b);
    }
}

void qnKeyUp(InputKey input) {
    for (uint64_t i = 0; i < qnKeyBindList.count; i++) {
        KeyBind* b = qnListAt<KeyBind>(&qnKeyBindList, i);
        if (!qnKeyEqual(b->key, input)) continue;
        b->held = false;
        // Runs even when held was false, as when a box took the press.
        if (b->onUp) b->onUp(b);
    }
}

void qnFreeKeyBind(KeyBind* bind) {
    std::free(bind->name);
    qnAllocatorFree(&qnKeyBindAllocator, bind);
}

static void freeKeyBindItem(void* bind) { qnFreeKeyBind(static_cast<KeyBind*>(bind)); }

void qnFreeKeyBinds() {
    // The records go back to the allocator before its blocks are released.
    qnListClear(&qnKeyBindList, freeKeyBindItem, true);
    qnAllocatorRelease(&qnKeyBindAllocator);
}
