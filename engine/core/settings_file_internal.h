// The "settings" and "keybinds" files: read once at start, rewritten whole
// at shutdown. Binary, little-endian, no header. Internal to the core.
#pragma once
#include <cstdint>
#include <cstdio>

struct SavedSettings {
    bool fullscreen = false;
    bool vsync = true;
    bool muteWhileAway = true;
    bool maximised = false;
    int width = 1280;  // window size at creation
    int height = 720;
    double masterVolume = 1.0;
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
