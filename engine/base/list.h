// List: a named, growable array of item pointers. Every registry of the
// engine, its add-ons and the game is one. The List never owns its items.
//
// When indexOffset is not negative, each item carries a signed 64-bit index
// field at that byte offset, which the List keeps equal to the item's
// position: removal is then constant-time (unordered) and detects foreign
// items. Misuse is reported through qnDiagnostic, one line naming the List,
// and changes nothing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/base/index_field.h"

struct List {
    const char* name = nullptr;          // for diagnostics only; not owned
    void** items = nullptr;              // null while capacity is 0
    uint64_t count = 0;                  // items held
    uint64_t growStep = 1;               // slots added when full, removed at a time when shrinking
    int64_t indexOffset = NoIndexField;  // byte offset of the items' index field; negative: none
    uint64_t capacity = 0;               // slots of items
    uint8_t ordered = 0;                 // removal keeps the order of the remaining items
    uint8_t shrink = 0;                  // removal gives storage back
};

// For registries: a List usable from static (constant) initialisation, so it
// exists before any code runs. Same result as qnListInit.
constexpr List qnListMake(const char* name, int64_t indexOffset, bool ordered, uint64_t growStep, bool shrink) {
    return List{.name = name, .growStep = growStep, .indexOffset = indexOffset, .ordered = ordered, .shrink = shrink};
}

List* qnListInit(List* list, const char* name, int64_t indexOffset, bool ordered, uint64_t growStep, bool shrink);
void qnListAdd(List* list, void* item);
void qnListRemove(List* list, void* item);
// Calls fn (if given) on every item from position 0, re-reading count before
// each call; then empties the List, freeing its storage when release is set.
void qnListClear(List* list, void (*fn)(void* item), bool release);
// Calls fn on the first item until the List is empty; fn must remove it.
void qnListDestroyAll(List* list, void (*fn)(void* item));
void qnListCompact(List* list);

// Typed item access: qnListAt<Box>(&boxes, i).
template <typename T>
inline T* qnListAt(const List* list, uint64_t i) {
    return static_cast<T*>(list->items[i]);
}
