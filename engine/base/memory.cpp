#include "engine/base/memory.h"

#include <cstdlib>

#include "engine/base/dialog.h"
#include "engine/base/fatal_codes.h"

void* qnAlloc(size_t size) {
    // malloc(0) may legally return null; ask for one byte so null always
    // means exhaustion.
    void* p = std::malloc(size ? size : 1);
    if (!p) qnOutOfMemory();
    return p;
}

void* qnRealloc(void* pointer, size_t size) {
    void* p = std::realloc(pointer, size ? size : 1);
    if (!p) qnOutOfMemory();
    return p;
}

void qnOutOfMemory() {
    qnShowErrorBox("FATAL ERROR", "Memory allocation failed! The application must now crash.");
    std::exit(FatalOutOfMemory);
}
