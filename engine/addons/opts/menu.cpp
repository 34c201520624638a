// The pause menu: the backdrop, the main column and the video and audio
// panels, with the pause key that closes the innermost layer first.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "engine/addons/opts/opts.h"
#include "engine/addons/opts/opts_internal.h"
#include "engine/addons/scroll/scroll.h"
#include "engine/addons/toggle/toggle.h"
#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "engine/ui/slider.h"
#include "engine/ui/texture.h"

// Builds a pause menu out of boxes and keeps its state in one global, optState. optInit creates
// the boxes once and optQuit destroys them; in between, opening or closing a layer sets its open
// flag and the visibility of its boxes. The flags are independent, so a panel opened from the
// column leaves menuOpen set, and closing the panel leads back to the column. The buttons and the
// pause key work on the same flags. The exit setting and both handlers can be set before optInit,
// which then applies what was stored.
constinit OptState optState;

// The backdrop pointer doubles as the marker that the menu exists: optInit sets it before the
// other boxes, and optQuit clears it. Functions that other code may call early test this before
// they touch a box.
static bool built() { return optState.backdrop != nullptr; }

// The colours are read from optState at creation, so optInit must store them before the first
// button is made. The box comes back without a place; the caller has to give it one.
Box* optCreateMenuButton(const char* label, void (*onClick)(Box*)) {
    Box* b = qnCreateBox(qnRenderText(label, optState.textColour, qnLabelFont()), nullptr);
    b->fillColour = 0xbf1f1f1fu;
    b->borderColour = 0xffffffffu;
    b->hoverable = true;
    b->hoverFillColour = optState.highlightColour;
    b->hoverBorderColour = 0xffffffffu;
    b->onLeftClick = onClick;
    return b;
}

// The old texture is left to the texture collector.
void optRelabel(Box* button, const char* label) {
    // Uses the same text colour and font as optCreateMenuButton, so a changed label looks like the
    // first one.
    button->texture = qnRenderText(label, optState.textColour, qnLabelFont());
}

// Rounds to the nearest whole percent: 0.256 gives 26, 0.004 gives 0 and 0.996 already gives 100.
// The two early returns keep what reaches lround between 0 and 100, so the cast cannot overflow.
uint32_t optVolumePercent(double volume) {
    if (!(volume > 0)) return 0;  // negative, zero or not a number
    if (volume >= 1) return 100;
    return static_cast<uint32_t>(std::lround(volume * 100));
}

// A button placed with a rectangle given in the unit square of its panel.
static Box* placeWithin(Box* box, const Box* panel, double x, double y, double w, double h, uint8_t z) {
    // The panel must have its own place before this runs. In a panel at 0.25 with width 0.5, an x
    // of 0.1 and a width of 0.8 become 0.3 and 0.4 on the screen.
    qnPlaceBox(box, x, y, w, h, z);
    qnPlaceBoxWithin(box, panel);
    return box;
}

// --- The main column ---------------------------------------------------

// The gap between entries for 4, 5 and 6 entries; the heights follow from
// filling the band from 0.25 to 0.75: n * h + (n + 1) * gap = 0.5.
static const double ColumnGaps[] = {0.0225, 0.015, 0.01};

// Shares the band among the entries in use, whether or not the menu is open. With 5 entries the
// gap is 0.015 and the height (0.5 - 6 * 0.015) / 5 = 0.082; the tops run from 0.265 to 0.653, and
// the last entry ends at 0.735, one gap above 0.75.
static void layOutColumn() {
    OptState& o = optState;
    const struct {
        Box* box;
        bool shown;
    } entries[] = {
        {o.resume, true},       {o.appSettings, o.appSettingsHandler != nullptr},
        {o.videoOptions, true}, {o.audioOptions, true},
        {o.editKeyBinds, true}, {o.exit, o.exitEnabled},
    };
    int n = 0;
    for (const auto& e : entries) n += e.shown;
    // Four entries are always in and two are optional, so n is 4 to 6 and the index 0 to 2.
    // Another entry in the list needs another gap in the table.
    const double gap = ColumnGaps[n - 4];
    const double h = (0.5 - (n + 1) * gap) / n;
    int k = 0;
    for (const auto& e : entries) {
        // An entry left out keeps its old place and does not advance k, so the ones after it close
        // up without a hole.
        if (!e.shown) continue;
        qnPlaceBox(e.box, 0.25, 0.25 + gap + k * (h + gap), 0.5, h, OptColumnZ);
        k++;
    }
}

// Covers the backdrop and the column only; the panels have their own show functions. The two
// optional entries need their own condition as well as an open menu.
static void applyVisibility() {
    OptState& o = optState;
    for (Box* b : {o.backdrop, o.resume, o.videoOptions, o.audioOptions, o.editKeyBinds}) b->visible = o.menuOpen;
    o.appSettings->visible = o.menuOpen && o.appSettingsHandler;
    o.exit->visible = o.menuOpen && o.exitEnabled;
}

void optOpenMenu() {
    if (!built()) return;
    optState.menuOpen = true;
    applyVisibility();
}

// Hides the backdrop and column only. A panel that is open stays open, and optMenuOpen goes on
// returning true.
void optCloseMenu() {
    if (!built()) return;
    optState.menuOpen = false;
    applyVisibility();
}

bool optMenuOpen() {
    // Any one layer is enough, so this stays true when the column is closed but a panel or the
    // app's settings are still open. It reads flags only and works without any boxes.
    const OptState& o = optState;
    return o.menuOpen || o.videoOpen || o.audioOpen || o.editorOpen || o.appSettingsOpen;
}

void optSetExitButton(bool enabled) {
    optState.exitEnabled = enabled;
    if (!built()) return;
    // Visibility and layout are both needed: the first shows or hides the button, the second
    // resizes the others to fill the band.
    optState.exit->visible = optState.menuOpen && enabled;
    layOutColumn();
}

void optSetAppSettings(void (*handler)(bool open)) {
    OptState& o = optState;
    // A handler replaced while its layer is open is told it closed, so that
    // its boxes do not stay on screen with nothing left to close them.
    if (o.appSettingsOpen && o.appSettingsHandler && o.appSettingsHandler != handler) o.appSettingsHandler(false);
    o.appSettingsOpen = false;
    o.appSettingsHandler = handler;
    if (!built()) return;  // optInit applies it
    o.appSettings->visible = handler && o.menuOpen;
    // A new handler starts from a known closed state. This also covers the same handler being set
    // again while its layer is open, which the check above leaves out.
    if (handler) handler(false);
    layOutColumn();
}

static void resumeClicked(Box*) { optCloseMenu(); }

static void appSettingsClicked(Box*) {
    // The flag is set before the call, so a handler that asks optMenuOpen already gets true.
    optState.appSettingsOpen = true;
    if (optState.appSettingsHandler) optState.appSettingsHandler(true);
}

static void editKeyBindsClicked(Box*) { optOpenEditor(); }
static void exitClicked(Box*) { qnRequestQuit(); }

// --- The panels --------------------------------------------------------

static void showVideoPanel(bool shown) {
    OptState& o = optState;
    o.videoOpen = shown;
    for (Box* b : {o.videoPanel, o.fullscreenButton, o.vsyncButton, o.videoBack}) b->visible = shown;
}

static void showAudioPanel(bool shown) {
    OptState& o = optState;
    o.audioOpen = shown;
    // Reaches through the slider for its two boxes, so the slider must exist before the first
    // call.
    for (Box* b : {o.audioPanel, o.muteButton, o.volume->track, o.volume->thumb, o.audioBack}) b->visible = shown;
}

static void videoOptionsClicked(Box*) { showVideoPanel(true); }
static void videoBackClicked(Box*) { showVideoPanel(false); }
static void audioOptionsClicked(Box*) { showAudioPanel(true); }
static void audioBackClicked(Box*) { showAudioPanel(false); }

// These labels name what a click will do, not the present state.
static const char* fullscreenLabel() { return qnFullscreen() ? "Disable Fullscreen" : "Enable Fullscreen"; }
static const char* vsyncLabel() { return qnVSync() ? "Disable V-Sync" : "Enable V-Sync"; }
static const char* muteLabel() { return qnMuteWhileAway() ? "Don't Mute While Away" : "Mute While Away"; }

static void fullscreenClicked(Box* button) {
    qnToggleFullscreen();
    // The label is worked out after the toggle, from the state the engine then reports, so it does
    // not assume that the switch took effect.
    optRelabel(button, fullscreenLabel());
}

static void vsyncClicked(Box* button) {
    qnToggleVSync();
    optRelabel(button, vsyncLabel());
}

static void muteClicked(Box* button) {
    qnSetMuteWhileAway(!qnMuteWhileAway());
    optRelabel(button, muteLabel());
}

// Every frame of a drag, and once at the start: the slider's value (kept in
// 0..1 by the slider) is the master volume.
static void volumeChanged(Slider* slider) {
    qnSetMasterVolume(slider->value);
    char text[40];
    std::snprintf(text, sizeof text, "Master Volume: %u%%", optVolumePercent(slider->value));
    slider->track->texture = qnRenderText(text, optState.textColour, qnLabelFont());
}

static Box* createPanel() {
    Box* panel = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(panel, 0.25, 0.25, 0.5, 0.5, OptPanelZ);
    panel->fillColour = optState.panelColour;
    panel->borderColour = 0xffbfbfbfu;
    panel->onLeftClick = qnDoNothing;
    return panel;
}

static void buildVideoPanel() {
    OptState& o = optState;
    o.videoPanel = createPanel();
    o.fullscreenButton = placeWithin(optCreateMenuButton(fullscreenLabel(), fullscreenClicked), o.videoPanel, 0.1,
                                     0.025, 0.8, 0.15, OptPanelItemZ);
    o.vsyncButton = placeWithin(optCreateMenuButton(vsyncLabel(), vsyncClicked), o.videoPanel, 0.1, 0.225, 0.8, 0.15,
                                OptPanelItemZ);
    o.videoBack =
        placeWithin(optCreateMenuButton("Back", videoBackClicked), o.videoPanel, 0.3, 0.825, 0.4, 0.15, OptPanelItemZ);
    // Comes last because it writes to every box of the panel.
    showVideoPanel(false);
}

static void buildAudioPanel() {
    OptState& o = optState;
    o.audioPanel = createPanel();
    o.muteButton =
        placeWithin(optCreateMenuButton(muteLabel(), muteClicked), o.audioPanel, 0.1, 0.025, 0.8, 0.15, OptPanelItemZ);

    // The label lies in front of the bar, so its text stays readable.
    Box* label = placeWithin(qnCreateBox(nullptr, nullptr), o.audioPanel, 0.1, 0.225, 0.8, 0.15, OptPanelLabelZ);
    label->fillColour = 0x00000000u;
    label->borderColour = 0xffffffffu;
    label->hoverable = true;
    label->hoverFillColour = 0x00000000u;
    label->hoverBorderColour = 0xffffffffu;
    Box* bar = placeWithin(qnCreateBox(nullptr, nullptr), o.audioPanel, 0.1, 0.225, 0.8, 0.15, OptPanelItemZ);
    bar->borderColour = 0xffffffffu;
    bar->hoverable = true;
    bar->hoverFillColour = o.highlightColour;
    bar->hoverBorderColour = 0xffffffffu;
    bar->fillColour = bar->hoverFillColour;

    o.volume = qnCreateSlider(label, bar, false, true, false);
    // The range is set before the value below, so that the start value meets the limits of 0 and
    // 1.
    o.volume->min = 0;
    o.volume->max = 1;
    o.volume->onChange = volumeChanged;
    // A saved volume that is not a number (a damaged settings file) would
    // give a bar of no size and reach the mixer: start from full volume.
    const double saved = qnMasterVolume();
    qnSetSliderValue(o.volume, std::isnan(saved) ? 1.0 : saved);
    volumeChanged(o.volume);

    o.audioBack =
        placeWithin(optCreateMenuButton("Back", audioBackClicked), o.audioPanel, 0.3, 0.825, 0.4, 0.15, OptPanelItemZ);
    showAudioPanel(false);
}

// --- The pause key -----------------------------------------------------

static void pauseKeyPressed(KeyBind*) {
    // Each press closes at most one layer. With the audio panel open over the column, the first
    // press closes the panel, the second the column, and a third opens the column again unless the
    // program's handler takes it.
    OptState& o = optState;
    if (o.editorOpen) {
        optCloseEditor();
    } else if (o.videoOpen) {
        showVideoPanel(false);
    } else if (o.audioOpen) {
        showAudioPanel(false);
    } else if (o.appSettingsOpen) {
        o.appSettingsOpen = false;
        if (o.appSettingsHandler) o.appSettingsHandler(false);
    } else if (!o.menuOpen && o.pauseKeyHandler && o.pauseKeyHandler()) {
        // The program closed something of its own with the key.
    } else {
        // Reached with the column open, or with it closed and no handler claiming the key. The
        // handler is not asked while the column is open, so the press then closes the menu.
        o.menuOpen = !o.menuOpen;
        applyVisibility();
    }
}

void optSetPauseKeyHandler(bool (*handler)()) { optState.pauseKeyHandler = handler; }

// --- Start and stop ----------------------------------------------------

static Box* createColumnEntry(const char* label, void (*onClick)(Box*)) {
    // The entry has no height until layOutColumn includes it.
    Box* b = optCreateMenuButton(label, onClick);
    // y and h come from the column layout.
    qnPlaceBox(b, 0.25, 0, 0.5, 0, OptColumnZ);
    return b;
}

void optInit(uint32_t backdropColour, uint32_t panelColour, uint32_t textColour, uint32_t highlightColour) {
    OptState& o = optState;
    if (built()) return;  // one menu per program
    // Stored before any box is made, since the button and panel builders read them from optState.
    o.backdropColour = backdropColour;
    o.panelColour = panelColour;
    o.textColour = textColour;
    o.highlightColour = highlightColour;
    o.menuOpen = o.videoOpen = o.audioOpen = o.appSettingsOpen = o.editorOpen = false;
    scrInit();
    tglInit();

    o.backdrop = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(o.backdrop, 0, 0, 1, 1, OptBackdropZ);
    o.backdrop->fillColour = backdropColour;
    o.backdrop->hoverable = true;
    o.backdrop->hoverFillColour = o.backdrop->fillColour;
    o.backdrop->hoverBorderColour = o.backdrop->borderColour;
    o.backdrop->onLeftClick = qnDoNothing;

    o.resume = createColumnEntry("Resume", resumeClicked);
    o.appSettings = createColumnEntry("App Settings", appSettingsClicked);
    buildVideoPanel();
    o.videoOptions = createColumnEntry("Video Options", videoOptionsClicked);
    buildAudioPanel();
    o.audioOptions = createColumnEntry("Audio Options", audioOptionsClicked);
    o.editKeyBinds = createColumnEntry("Edit Key Binds", editKeyBindsClicked);
    o.exit = createColumnEntry("Exit", exitClicked);

    // Setting the stored handler again runs the part that was skipped before the menu was built:
    // it tells the handler it is closed and lays out the column. All six entries must exist by
    // now.
    optSetAppSettings(o.appSettingsHandler);
    applyVisibility();

    o.pauseBind = qnBind("Pause Menu", qnKeyboardInput(SDLK_ESCAPE));
    o.pauseBind->onDown = pauseKeyPressed;

    optBuildEditor();
}

void optQuit() {
    OptState& o = optState;
    if (!built()) return;
    // Detached before the boxes go, so that a later key press cannot reach pauseKeyPressed and its
    // freed boxes.
    o.pauseBind->onDown = nullptr;
    o.pauseBind = nullptr;
    for (Box* b : {o.videoPanel, o.fullscreenButton, o.vsyncButton, o.videoBack}) qnDestroyBox(b);
    qnDestroyBox(o.audioPanel);
    qnDestroyBox(o.muteButton);
    qnDestroySlider(o.volume);
    qnDestroyBox(o.audioBack);
    // The editor owns a Scroll, so it is taken down before scrQuit. This call also clears
    // editorOpen, which is why the flags reset below leave it out.
    optDestroyEditor();
    for (Box* b : {o.backdrop, o.exit, o.resume, o.videoOptions, o.audioOptions, o.editKeyBinds, o.appSettings})
        qnDestroyBox(b);
    scrQuit();
    tglQuit();

    // Clearing the backdrop makes built() false, so optInit can build the menu again. The exit
    // setting and the two handlers are kept for that next time.
    o.backdrop = o.resume = o.appSettings = o.videoOptions = o.audioOptions = o.editKeyBinds = o.exit = nullptr;
    o.videoPanel = o.fullscreenButton = o.vsyncButton = o.videoBack = nullptr;
    o.audioPanel = o.muteButton = o.audioBack = nullptr;
    o.volume = nullptr;
    o.menuOpen = o.videoOpen = o.audioOpen = o.appSettingsOpen = false;
}
