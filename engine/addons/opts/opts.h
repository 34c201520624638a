// QuarnOpts: the same pause menu for every program of the engine. A
// full-window overlay, opened with the "Pause Menu" key bind (Escape by
// default) or by the program, offering Resume, the program's own App
// Settings (only with a handler), Video Options (fullscreen, v-sync), Audio
// Options (mute while away, master volume), Edit Key Binds and Exit (only
// when enabled). Changes go to the engine settings, which qnQuit saves.
//
// The menu pauses nothing: the screen beneath keeps running its frames. The
// opaque backdrop hides the screen's boxes and swallows left clicks meant for
// them; key binds keep working. The "Pause Menu" key closes the innermost
// open layer (key-bind editor, video panel, audio panel, App Settings) and
// opens or closes the menu only when none is open.
//
// The module also holds the framerate display: a small "FPS: %u" label in
// the top-left corner, shown and hidden with the "Show/Hide Framerate" key
// bind (P by default), the rate measured every frame whether shown or not.
//
// Usage (after qnInit, on the main thread):
//     optInit(0xff4f4f4f, 0xff2f2f2f, 0xffffffff, 0xbfff7f3f);
//     optInitFramerate();
//     optSetExitButton(false);
//     ... screens run qnFrame; a button may call optOpenMenu() ...
//     optQuitFramerate();
//     optQuit();
#pragma once
#include <cstdint>

// Builds the whole menu, hidden, and creates the "Pause Menu" bind. Starts
// QuarnScroll and QuarnToggle for its own use. Colours are colour words:
// the backdrop's fill, the panels' fill, every button label, and the hover
// fill of every button (also the volume bar's fill).
void optInit(uint32_t backdropColour, uint32_t panelColour, uint32_t textColour, uint32_t highlightColour);
// Removes everything optInit built (the "Pause Menu" bind stays, without its
// handler) and stops QuarnScroll and QuarnToggle once each.
void optQuit();

// Open or close the main column and backdrop; open layers are not touched.
void optOpenMenu();
void optCloseMenu();
// Whether the menu or one of its layers covers the screen: what the screen
// beneath shows cannot be seen or clicked, so keys meant for it should wait.
bool optMenuOpen();
// The Exit entry (qnRequestQuit) is shown while enabled and the menu is
// open. Enabled at the start. Re-lays the column out.
void optSetExitButton(bool enabled);
// Installs the program's App Settings handler (null removes it). The
// handler is called with true when the player clicks "App Settings", and
// with false at installation and whenever the module closes that layer; it
// shows or hides the program's own settings boxes.
void optSetAppSettings(void (*handler)(bool open));

// A handler the "Pause Menu" key asks first while the menu is shut: when it
// returns true the key closed something of the program's own (a mode the
// key leaves) and the menu stays shut. Null removes it.
void optSetPauseKeyHandler(bool (*handler)());

// The framerate display: creates the "Show/Hide Framerate" bind (P) and
// starts measuring. Call after optInit.
void optInitFramerate();
// Hides the label, removes the bind's handler (the bind stays) and stops
// measuring. Call before optQuit.
void optQuitFramerate();
// Shows the label (created afresh with the last measured figure) or hides
// it (destroyed).
void optShowFramerate(bool on);
