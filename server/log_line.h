// The server's modules log through a callback that takes one line at a time
// (no newline); the ENet loop stamps and prints them.
#pragma once

typedef void (*LogCallback)(void* user, const char* line);

// Formats one line as printf does (at most 255 bytes) and hands it to log;
// nothing without one.
void logLine(LogCallback log, void* user, const char* format, ...) __attribute__((format(printf, 3, 4)));
