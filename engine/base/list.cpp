#include "engine/base/list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/memory.h"

static int64_t readIndex(const List* list, const void* item) {
    int64_t v;
    std::memcpy(&v, static_cast<const char*>(item) + list->indexOffset, sizeof v);
    return v;
}

static void writeIndex(const List* list, void* item, int64_t v) {
    std::memcpy(static_cast<char*>(item) + list->indexOffset, &v, sizeof v);
}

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
    if (list->indexOffset >= 0) writeIndex(list, item, static_cast<int64_t>(list->count));
    list->items[list->count++] = item;
}

void qnListRemove(List* list, void* item) {
    uint64_t i = 0;
    if (list->indexOffset < 0) {
        while (i < list->count && list->items[i] != item) i++;
        if (i == list->count) {
            std::printf("<List \"%s\"> Attempt to remove item that was not in the list.\n", list->name);
            return;
        }
    } else {
        i = static_cast<uint64_t>(readIndex(list, item));
        if (i >= list->count) {
            std::printf("<List \"%s\"> Attempt to remove item with an invalid index.\n", list->name);
            return;
        }
        if (list->items[i] != item) {
            std::printf("<List \"%s\"> Attempt to remove item with an index it did not own.\n", list->name);
            return;
        }
    }

    list->count--;
    if (list->count == 0) {
        if (list->shrink) releaseStorage(list);
        return;
    }
    if (list->ordered) {
        std::memmove(&list->items[i], &list->items[i + 1], (list->count - i) * sizeof(void*));
        if (list->indexOffset >= 0)
            for (uint64_t k = i; k < list->count; k++) writeIndex(list, list->items[k], static_cast<int64_t>(k));
    } else {
        list->items[i] = list->items[list->count];
        if (list->indexOffset >= 0) writeIndex(list, list->items[i], static_cast<int64_t>(i));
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
        list->capacity = (list->count + list->growStep - 1) / list->growStep * list->growStep;
        list->items = static_cast<void**>(qnRealloc(list->items, list->capacity * sizeof(void*)));
    }
}
