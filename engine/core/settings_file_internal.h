// The "settings" and "keybinds" files: read once at start, rewritten whole
// at shutdown. Binary, little-endian, no header. Internal to the core.
#pragma once
#include <cstdint>
#include <cstdio>

// What "settings" holds; the defaults stand for a missing file.
struct SavedSettings {
    bool fullscreen = false;    // desktop-resolution fullscreen
    bool vsync = true;          // buffer swaps wait for the display
    bool muteWhileAway = true;  // silent while the window lacks focus
    bool maximised = false;     // the window is maximised (at shutdown) or created so (at start)
    int width = 1280;           // the window's normal width in pixels
    int height = 720;           // and height
    double masterVolume = 1.0;  // the mixer's volume factor, kept in single precision in the file
};

// Applies every field the file fully holds to *s; the others keep their
// values. A missing file changes nothing.
void qnReadSettingsFile(const char* path, SavedSettings* s);
void qnReadSettings(FILE* file, SavedSettings* s);

// Creates a KeyBind (qnBind) for each entry, in file order, stopping at the
// end of the data: an entry cut short, or one whose name is longer than what
// is left of the file, ends the reading; the entries before it are kept.
void qnReadKeyBindsFile(const char* path);
void qnReadKeyBinds(FILE* file);

// Each file is written whole to a temporary name in the same folder, then
// renamed over the old one. Returns false (and leaves the old file) when it
// cannot be written.
bool qnWriteSettingsFile(const char* path, const SavedSettings& s);
bool qnWriteKeyBindsFile(const char* path);
