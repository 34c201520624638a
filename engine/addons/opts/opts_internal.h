// QuarnOpts internals: the module state shared by the menu, the key-bind
// editor and the framerate display, and entry points for their tests.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/base/list.h"
#include "engine/core/keybind.h"

struct Box;
struct Scroll;
struct Slider;

// One row of the key-bind editor.
struct BindEntry {
    KeyBind* bind;  // the bind this row shows and changes
    Box* label;     // the bind's name, rendered once
    Box* key;       // the key's name; a click arms the capture
    Box* row;       // the Scroll's item box for this row (owned by the Scroll)
};

struct OptState {
    uint32_t backdropColour;
    uint32_t panelColour;
    uint32_t textColour;
    uint32_t highlightColour;
    bool menuOpen;
    bool videoOpen;
    bool audioOpen;
    bool appSettingsOpen;
    bool exitEnabled;
    void (*appSettingsHandler)(bool open);

    // The main column, in layout order, and the backdrop behind it.
    Box* backdrop;
    Box* resume;
    Box* appSettings;
    Box* videoOptions;
    Box* audioOptions;
    Box* editKeyBinds;
    Box* exit;

    Box* videoPanel;
    Box* fullscreenButton;
    Box* vsyncButton;
    Box* videoBack;

    Box* audioPanel;
    Box* muteButton;
    Slider* volume;  // track: the label box; thumb: the bar box
    Box* audioBack;

    KeyBind* pauseBind;

    // The key-bind editor.
    bool editorOpen;
    BindEntry* armed;  // waiting for the capture
    Box* editorPanel;
    Scroll* editorScroll;
    Box* editorBack;
};

extern OptState optState;
extern List optBindEntries;  // "QuarnOpts: Bind Entries", entry i for key bind i

struct OptFramerate {
    double framerate;       // the last measured frames per second
    uint64_t windowFrames;  // frames in the current measuring window
    double windowTime;      // seconds in the current measuring window
    bool shown;
    Box* label;  // exists exactly while shown
    KeyBind* bind;
};

extern OptFramerate optFramerate;

// The menu button look: the label in textColour on near-black, a white
// outline, the highlight fill under the pointer.
Box* optCreateMenuButton(const char* label, void (*onClick)(Box*));
// Replaces a button's label with a fresh rendering in textColour.
void optRelabel(Box* button, const char* label);

void optBuildEditor();
void optOpenEditor();
void optCloseEditor();
void optDestroyEditor();

// What the editor shows for a key, written into out (always terminated).
void optKeyName(InputKey key, char* out, size_t size);
// A volume in 0..1 as a whole percentage, rounded half away from zero;
// out-of-range values are clamped and a non-number gives 0.
uint32_t optVolumePercent(double volume);
// A rate rounded half away from zero, clamped to what "%u" can show.
uint32_t optRoundRate(double rate);

// The measuring step the PreRender hook runs each frame with qnFrameTime.
void optMeasureFrame(double frameTime);
