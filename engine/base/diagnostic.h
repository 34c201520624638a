// One channel for everything the engine says outside its window: misuse
// lines (a List or Allocator asked to remove what it does not hold, an
// add-on stopped once too often) and developer traces from paths that stay
// silent otherwise (an image or font not found, the audio device refused, a
// loader thread not started, a settings file not written).
//
// With no log callback, as at start, misuse lines go to standard output
// exactly as the engine has always printed them, and traces go nowhere. A
// program or test that installs a callback receives every line instead,
// traces included, and decides itself where they go.
#pragma once
#include <cstdint>

enum DiagnosticKind : uint8_t {
    DiagnosticMisuse,  // a caller broke a rule and was ignored; printed by default
    DiagnosticTrace,   // a silent path was taken; dropped by default
};

// Receives one line, without a line feed. Runs on the reporting thread.
using DiagnosticCallback = void (*)(DiagnosticKind kind, const char* line);

// Formats one line by printf rules (the format has no line feed of its own)
// and reports it. Safe from any thread.
void qnDiagnostic(DiagnosticKind kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Installs the log callback (null restores the default) and returns the one
// it replaces, so that a caller can put it back.
DiagnosticCallback qnSetDiagnosticCallback(DiagnosticCallback callback);
