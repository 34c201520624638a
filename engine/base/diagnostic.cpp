#include "engine/base/diagnostic.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "engine/base/memory.h"

// Atomic because loader and worker threads may report while the main thread
// installs a callback.
static std::atomic<DiagnosticCallback> logCallback{nullptr};

DiagnosticCallback qnSetDiagnosticCallback(DiagnosticCallback callback) {
    return logCallback.exchange(callback, std::memory_order_acq_rel);
}

void qnDiagnostic(DiagnosticKind kind, const char* format, ...) {
    const DiagnosticCallback callback = logCallback.load(std::memory_order_acquire);
    // Nobody listens to traces by default: nothing to format.
    if (!callback && kind != DiagnosticMisuse) return;

    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char small[256];
    char* line = small;
    const int length = std::vsnprintf(small, sizeof small, format, args);
    if (length < 0) small[0] = 0;
    else if (static_cast<size_t>(length) >= sizeof small) {
        line = static_cast<char*>(qnAlloc(static_cast<size_t>(length) + 1));
        std::vsnprintf(line, static_cast<size_t>(length) + 1, format, again);
    }
    va_end(again);
    va_end(args);

    // One call per line, so that lines from different threads never mix.
    if (callback) callback(kind, line);
    else std::printf("%s\n", line);
    if (line != small) std::free(line);
}
