// Allocation that never returns null: failure ends the process.
#pragma once
#include <cstddef>

void* qnAlloc(size_t size);
void* qnRealloc(void* pointer, size_t size);

// Shows "FATAL ERROR" / "Memory allocation failed! The application must now
// crash." (also on standard error) and exits with FatalOutOfMemory
// (0xDEADBEEF).
[[noreturn]] void qnOutOfMemory();
