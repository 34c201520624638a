/*
 * Keeps an array of item pointers whose capacity moves in steps of growStep. Adding writes the
 * item's position into its index field, if it has one; removal reads that field to find the slot
 * without a search, then rewrites it in the items that moved. Removal validates the item before it
 * changes anything.
 */
#include "engine/base/list.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/diagnostic.h"
#include "engine/base/memory.h"

// Pointer and capacity are reset together, so the next qnListAdd sees a full List and reallocates
// from null.
static void releaseStorage(List* list) {
    std::free(list->items);
    list->items = nullptr;
    list->capacity = 0;
}

List* qnListInit(List* list, const char* name, int64_t indexOffset, bool ordered, uint64_t growStep, bool shrink) {
    *list = qnListMake(name, indexOffset, ordered, growStep, shrink);
    return list;
}

void qnListAdd(List* list, void* item) {
    if (list->count >= list->capacity) {
        list->capacity += list->growStep;
        list->items = static_cast<void**>(qnRealloc(list->items, list->capacity * sizeof(void*)));
    }
    if (list->indexOffset >= 0) qnWriteIndexField(item, list->indexOffset, static_cast<int64_t>(list->count));
    list->items[list->count++] = item;
}

void qnListRemove(List* list, void* item) {
    uint64_t i = 0;
    if (list->indexOffset < 0) {
        while (i < list->count && list->items[i] != item) i++;
        if (i == list->count) {
            qnDiagnostic(DiagnosticMisuse, "<List \"%s\"> Attempt to remove item that was not in the list.",
                         list->name);
            return;
        }
    } else {
        // A negative field becomes a huge unsigned value, so the single range check below rejects
        // it too.
        i = static_cast<uint64_t>(qnReadIndexField(item, list->indexOffset));
        if (i >= list->count) {
            qnDiagnostic(DiagnosticMisuse, "<List \"%s\"> Attempt to remove item with an invalid index.", list->name);
            return;
        }
        // An index in range may have been written by another List, so the slot must hold this very
        // pointer.
        if (list->items[i] != item) {
            qnDiagnostic(DiagnosticMisuse, "<List \"%s\"> Attempt to remove item with an index it did not own.",
                         list->name);
            return;
        }
    }

    list->count--;
    if (list->count == 0) {
        if (list->shrink) releaseStorage(list);
        return;
    }
    if (list->ordered) {
        // The count is already lowered: removing position 1 of 4 leaves count 3 and moves 3 - 1 =
        // 2 pointers down.
        std::memmove(&list->items[i], &list->items[i + 1], (list->count - i) * sizeof(void*));
        if (list->indexOffset >= 0)
            for (uint64_t k = i; k < list->count; k++)
                qnWriteIndexField(list->items[k], list->indexOffset, static_cast<int64_t>(k));
    } else {
        // The last item fills the hole; if the removed item was itself last, it is copied onto
        // itself.
        list->items[i] = list->items[list->count];
        if (list->indexOffset >= 0) qnWriteIndexField(list->items[i], list->indexOffset, static_cast<int64_t>(i));
    }
    if (list->shrink && list->capacity >= list->count + list->growStep) {
        list->capacity -= list->growStep;
        list->items = static_cast<void**>(qnRealloc(list->items, list->capacity * sizeof(void*)));
    }
}

void qnListClear(List* list, void (*fn)(void* item), bool release) {
    if (list->capacity == 0) return;
    if (fn)
        for (uint64_t i = 0; i < list->count; i++) fn(list->items[i]);
    list->count = 0;
    if (release) releaseStorage(list);
}

void qnListDestroyAll(List* list, void (*fn)(void* item)) {
    while (list->count != 0) fn(list->items[0]);
}

void qnListCompact(List* list) {
    if (list->capacity == 0) return;
    if (list->count == 0) {
        releaseStorage(list);
        return;
    }
    if (list->capacity >= list->count + list->growStep) {
        // Rounds count up to a whole number of steps: with count 5, growStep 4 and capacity 12, (5
        // + 3) / 4 * 4 gives 8.
        list->capacity = (list->count + list->growStep - 1) / list->growStep * list->growStep;
        list->items = static_cast<void**>(qnRealloc(list->items, list->capacity * sizeof(void*)));
    }
}
