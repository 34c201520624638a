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

// The menu's depth layers, back to front (a lower z lies in front).
constexpr uint8_t OptBackdropZ = 8;    // the full-window backdrop
constexpr uint8_t OptColumnZ = 7;      // the main column's entries
constexpr uint8_t OptPanelZ = 6;       // the video, audio and key-bind panels
constexpr uint8_t OptPanelItemZ = 5;   // what lies on a panel: buttons, the volume bar, the editor's list
constexpr uint8_t OptPanelLabelZ = 4;  // in front of those: the volume label, the editor's rows

// One row of the key-bind editor.
struct BindEntry {
    KeyBind* bind = nullptr;  // the bind this row shows and changes
    Box* label = nullptr;     // the bind's name, rendered once
    Box* key = nullptr;       // the key's name; a click arms the capture
    Box* row = nullptr;       // the Scroll's item box for this row (owned by the Scroll)
};

// The pause menu, built by optInit and torn down by optQuit: every box is
// null outside that span.
struct OptState {
    // The colours optInit was given.
    uint32_t backdropColour = 0;   // the backdrop's fill
    uint32_t panelColour = 0;      // the panels' fill
    uint32_t textColour = 0;       // every button label
    uint32_t highlightColour = 0;  // a button's fill under the pointer, and the volume bar's

    // Which layers are open; the pause key closes the innermost first.
    bool menuOpen = false;                            // the backdrop and the main column
    bool videoOpen = false;                           // the video panel
    bool audioOpen = false;                           // the audio panel
    bool appSettingsOpen = false;                     // the program's own settings, through its handler
    bool exitEnabled = true;                          // the column offers Exit
    void (*appSettingsHandler)(bool open) = nullptr;  // the program's App Settings; null: no such entry

    // The main column, in layout order, and the backdrop behind it.
    Box* backdrop = nullptr;      // full window; swallows clicks meant for the screen beneath
    Box* resume = nullptr;        // "Resume"
    Box* appSettings = nullptr;   // "App Settings", shown only with a handler
    Box* videoOptions = nullptr;  // "Video Options"
    Box* audioOptions = nullptr;  // "Audio Options"
    Box* editKeyBinds = nullptr;  // "Edit Key Binds"
    Box* exit = nullptr;          // "Exit", shown only while enabled

    // The video panel.
    Box* videoPanel = nullptr;        // its background
    Box* fullscreenButton = nullptr;  // "Enable Fullscreen" / "Disable Fullscreen"
    Box* vsyncButton = nullptr;       // "Enable V-Sync" / "Disable V-Sync"
    Box* videoBack = nullptr;         // "Back"

    // The audio panel.
    Box* audioPanel = nullptr;  // its background
    Box* muteButton = nullptr;  // "Mute While Away" / "Don't Mute While Away"
    Slider* volume = nullptr;   // track: the label box; thumb: the bar box
    Box* audioBack = nullptr;   // "Back"

    KeyBind* pauseBind = nullptr;         // "Pause Menu", Escape by default
    bool (*pauseKeyHandler)() = nullptr;  // asked first while the menu is shut; true: the key was the program's

    // The key-bind editor.
    bool editorOpen = false;         // its panel is shown
    BindEntry* armed = nullptr;      // waiting for the capture
    Box* editorPanel = nullptr;      // its background
    Scroll* editorScroll = nullptr;  // one row per key bind
    Box* editorBack = nullptr;       // "Back"
};

extern OptState optState;
extern List optBindEntries;  // "QuarnOpts: Bind Entries", entry i for key bind i

// The framerate display, installed by optInitFramerate.
struct OptFramerate {
    double framerate = 0;       // the last measured frames per second
    uint64_t windowFrames = 0;  // frames in the current measuring window
    double windowTime = 0;      // seconds in the current measuring window
    bool shown = false;         // the label is on screen
    Box* label = nullptr;       // "FPS: %u"; exists exactly while shown
    KeyBind* bind = nullptr;    // "Show/Hide Framerate"; null while not installed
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
