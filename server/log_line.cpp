/*
 * Formats into a stack buffer, so the callback's line is valid only during the call.
 */
#include "server/log_line.h"

#include <cstdarg>
#include <cstdio>

void logLine(LogCallback log, void* user, const char* format, ...) {
    if (!log) return;
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    log(user, line);
}
