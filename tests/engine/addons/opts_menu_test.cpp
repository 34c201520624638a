// The pause menu through real frames: the pause key and its layers, the
// backdrop, the column layout, the video and audio panels and the volume
// drag.
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "engine/addons/opts/opts.h"
#include "engine/addons/opts/opts_internal.h"
#include "engine/addons/scroll/scroll.h"
#include "engine/core/app.h"
#include "engine/core/frame_state.h"
#include "engine/ui/box.h"
#include "engine/ui/slider.h"
#include "engine/ui/texture.h"
#include "tests/engine/addons/opts_fixture.h"
#include "tests/support/engine_main.h"
#include "tests/support/input.h"

namespace {

const double kEps = 1e-12;

std::vector<Box*> columnBoxes() {
    const OptState& o = optState;
    return {o.backdrop, o.resume, o.appSettings, o.videoOptions, o.audioOptions, o.editKeyBinds, o.exit};
}

int appSettingsCalls;
std::vector<bool> appSettingsArgs;
void appSettingsHandler(bool open) {
    appSettingsCalls++;
    appSettingsArgs.push_back(open);
}

int screenClicks, mouseBindDowns;
void screenClicked(Box*) { screenClicks++; }
void mouseBindDown(KeyBind*) { mouseBindDowns++; }

// Fullscreen changes the window's size a little later: runs frames until
// the engine sees the size the window should have, so that the next click
// lands where it is aimed. Without a window manager nothing gives the
// window its old size back when it leaves fullscreen: the test does.
bool settleFullscreen(bool on) {
    if (!on) {
        setWindowSize(1280, 720);
        return qnFrameState.window.width == 1280 && qnFrameState.window.height == 720;
    }
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
    for (int i = 0; i < 400; i++) {
        runFrames(1);
        if (qnFrameState.window.width == desktop.w && qnFrameState.window.height == desktop.h) return true;
        SDL_Delay(5);
    }
    return false;
}

using MenuTest = OptsTest;

TEST_F(MenuTest, BuiltHiddenWithTheGameColours) {
    const OptState& o = optState;
    EXPECT_FALSE(o.menuOpen);
    for (Box* b : columnBoxes()) EXPECT_FALSE(b->visible);
    for (Box* b : {o.videoPanel, o.fullscreenButton, o.vsyncButton, o.videoBack, o.audioPanel, o.muteButton,
                   o.volume->track, o.volume->thumb, o.audioBack, o.editorPanel, o.editorBack})
        EXPECT_FALSE(b->visible);

    EXPECT_EQ(o.backdrop->fillColour, kBackdrop);
    EXPECT_EQ(o.backdrop->hoverFillColour, kBackdrop);
    EXPECT_EQ(o.backdrop->z, 8);
    EXPECT_EQ(o.backdrop->onLeftClick, qnDoNothing);
    EXPECT_EQ(o.videoPanel->fillColour, kPanel);
    EXPECT_EQ(o.videoPanel->borderColour, 0xffbfbfbfu);
    EXPECT_FALSE(o.videoPanel->hoverable);

    const struct {
        Box* box;
        const char* label;
    } buttons[] = {
        {o.resume, "Resume"},
        {o.appSettings, "App Settings"},
        {o.videoOptions, "Video Options"},
        {o.audioOptions, "Audio Options"},
        {o.editKeyBinds, "Edit Key Binds"},
        {o.exit, "Exit"},
        {o.fullscreenButton, "Enable Fullscreen"},
        {o.vsyncButton, "Disable V-Sync"},
        {o.videoBack, "Back"},
        {o.muteButton, "Don't Mute While Away"},
        {o.audioBack, "Back"},
        {o.editorBack, "Back"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.label);
        EXPECT_EQ(textOf(b.box), b.label);
        EXPECT_EQ(textColourOf(b.box), kText);
        EXPECT_EQ(b.box->fillColour, 0xbf1f1f1fu);
        EXPECT_EQ(b.box->borderColour, 0xffffffffu);
        EXPECT_EQ(b.box->hoverFillColour, kHighlight);
        EXPECT_EQ(b.box->hoverBorderColour, 0xffffffffu);
        EXPECT_TRUE(b.box->hoverable);
    }
    // The video panel's buttons, mapped into the panel (0.25, 0.25, 0.5, 0.5).
    EXPECT_NEAR(o.fullscreenButton->x, 0.3, kEps);
    EXPECT_NEAR(o.fullscreenButton->y, 0.2625, kEps);
    EXPECT_NEAR(o.fullscreenButton->w, 0.4, kEps);
    EXPECT_NEAR(o.fullscreenButton->h, 0.075, kEps);
    EXPECT_NEAR(o.videoBack->y, 0.6625, kEps);
    EXPECT_EQ(o.videoBack->z, 5);
    EXPECT_EQ(o.volume->track->z, 4);
    EXPECT_EQ(o.volume->thumb->z, 5);
    EXPECT_EQ(o.volume->thumb->fillColour, kHighlight);
}

// Escape with a layer open closes only that layer; with none open it
// toggles the menu.
TEST_F(MenuTest, PauseKeyClosesTheInnermostLayerFirst) {
    OptState& o = optState;
    EXPECT_FALSE(optMenuOpen());
    pressKey(SDLK_ESCAPE);
    ASSERT_TRUE(o.menuOpen);
    EXPECT_TRUE(optMenuOpen());
    EXPECT_TRUE(o.backdrop->visible);
    EXPECT_TRUE(o.resume->visible);
    EXPECT_FALSE(o.exit->visible);         // disabled by the game
    EXPECT_FALSE(o.appSettings->visible);  // no handler

    const struct {
        const char* name;
        Box* opener;
        bool* flag;
        Box* layerBox;
    } layers[] = {
        {"video", o.videoOptions, &o.videoOpen, o.videoPanel},
        {"audio", o.audioOptions, &o.audioOpen, o.audioPanel},
        {"key binds", o.editKeyBinds, &o.editorOpen, o.editorPanel},
    };
    for (const auto& layer : layers) {
        SCOPED_TRACE(layer.name);
        clickOn(layer.opener);
        ASSERT_TRUE(*layer.flag);
        EXPECT_TRUE(layer.layerBox->visible);
        EXPECT_TRUE(optMenuOpen());
        pressKey(SDLK_ESCAPE);
        EXPECT_FALSE(*layer.flag);
        EXPECT_FALSE(layer.layerBox->visible);
        EXPECT_TRUE(o.menuOpen);
        EXPECT_TRUE(o.backdrop->visible);
    }

    clickOn(o.videoOptions);
    pressKey(SDLK_ESCAPE);
    EXPECT_TRUE(o.menuOpen);
    pressKey(SDLK_ESCAPE);
    EXPECT_FALSE(o.menuOpen);
    EXPECT_FALSE(optMenuOpen());
    for (Box* b : columnBoxes()) EXPECT_FALSE(b->visible);
    pressKey(SDLK_ESCAPE);
    EXPECT_TRUE(o.menuOpen);
    EXPECT_TRUE(o.backdrop->visible);

    // A layer left open by a program that closed the column still covers
    // the screen.
    clickOn(o.videoOptions);
    optCloseMenu();
    EXPECT_TRUE(optMenuOpen());
    pressKey(SDLK_ESCAPE);
    EXPECT_FALSE(optMenuOpen());
}

TEST_F(MenuTest, PanelsOpenAndCloseWithTheirButtons) {
    OptState& o = optState;
    optOpenMenu();
    clickOn(o.videoOptions);
    for (Box* b : {o.videoPanel, o.fullscreenButton, o.vsyncButton, o.videoBack}) EXPECT_TRUE(b->visible);
    // The panel lies over the column and swallows clicks meant for it.
    clickOn(o.audioOptions);
    EXPECT_FALSE(o.audioOpen);
    clickOn(o.videoBack);
    EXPECT_FALSE(o.videoOpen);
    for (Box* b : {o.videoPanel, o.fullscreenButton, o.vsyncButton, o.videoBack}) EXPECT_FALSE(b->visible);

    clickOn(o.audioOptions);
    for (Box* b : {o.audioPanel, o.muteButton, o.volume->track, o.volume->thumb, o.audioBack}) EXPECT_TRUE(b->visible);
    clickOn(o.audioBack);
    EXPECT_FALSE(o.audioOpen);
    EXPECT_FALSE(o.audioPanel->visible);

    clickOn(o.resume);
    EXPECT_FALSE(o.menuOpen);
    EXPECT_FALSE(o.backdrop->visible);
}

TEST_F(MenuTest, AppSettingsLayer) {
    OptState& o = optState;
    appSettingsCalls = 0;
    appSettingsArgs.clear();
    optSetAppSettings(appSettingsHandler);
    EXPECT_EQ(appSettingsArgs, std::vector<bool>{false});
    EXPECT_FALSE(o.appSettings->visible);  // menu closed

    pressKey(SDLK_ESCAPE);
    ASSERT_TRUE(o.appSettings->visible);
    clickOn(o.appSettings);
    EXPECT_TRUE(o.appSettingsOpen);
    EXPECT_EQ(appSettingsArgs, (std::vector<bool>{false, true}));
    pressKey(SDLK_ESCAPE);
    EXPECT_FALSE(o.appSettingsOpen);
    EXPECT_EQ(appSettingsArgs, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(o.menuOpen);

    // Replacing the handler while its layer is open tells it the layer closed.
    clickOn(o.appSettings);
    optSetAppSettings(nullptr);
    EXPECT_EQ(appSettingsArgs, (std::vector<bool>{false, true, false, true, false}));
    EXPECT_FALSE(o.appSettings->visible);
    EXPECT_FALSE(o.appSettingsOpen);
}

// A click on the backdrop reaches neither the screen's boxes nor the
// mouse-button binds; key binds still work behind it.
TEST_F(MenuTest, BackdropSwallowsClicks) {
    Box* screen = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(screen, 0, 0, 1, 1, 30);
    screen->onLeftClick = screenClicked;
    KeyBind* mouse = qnBind("Test: Left Button", qnMouseInput(SDL_BUTTON_LEFT));
    mouse->onDown = mouseBindDown;
    screenClicks = mouseBindDowns = 0;

    clickAt(0.1, 0.1);
    EXPECT_EQ(screenClicks, 1);  // the menu is closed: the screen gets it

    optOpenMenu();
    for (auto [x, y] : {std::pair{0.1, 0.1}, std::pair{0.9, 0.9}, std::pair{0.5, 0.8}}) clickAt(x, y);
    EXPECT_EQ(screenClicks, 1);
    EXPECT_EQ(mouseBindDowns, 0);

    // The same with the video panel open, clicking the panel between buttons.
    clickOn(optState.videoOptions);
    clickAt(0.5, 0.5);
    EXPECT_TRUE(optState.videoOpen);
    EXPECT_EQ(screenClicks, 1);
    EXPECT_EQ(mouseBindDowns, 0);

    // With no box under it at all, the click goes to the binds.
    optCloseMenu();
    screen->visible = false;
    clickAt(0.1, 0.1);
    EXPECT_EQ(mouseBindDowns, 1);
    mouse->onDown = nullptr;
    mouse->key = InputKey{0, InputUnassigned};
}

TEST_F(MenuTest, BackdropHidesTheScreenAndLiesBehindTheFramerate) {
    Box* screen = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(screen, 0, 0, 1, 1, 30);
    screen->fillColour = 0xff0000ffu;
    optInitFramerate();
    optShowFramerate(true);
    runFrames(2);
    int w = 0, h = 0;
    std::vector<uint32_t> frame = readFrame(&w, &h);
    EXPECT_EQ(pixelAt(frame, w, w / 2, h - 10) & 0xffffff, 0x0000ffu);

    optOpenMenu();
    runFrames(2);
    frame = readFrame(&w, &h);
    EXPECT_EQ(pixelAt(frame, w, w / 2, h - 10) & 0xffffff, kBackdrop & 0xffffff);
    EXPECT_EQ(pixelAt(frame, w, w - 10, 10) & 0xffffff, kBackdrop & 0xffffff);
    // The framerate label (0.01, 0.01, 0.12, 0.03), black, over the backdrop.
    EXPECT_EQ(pixelAt(frame, w, static_cast<int>(0.015 * w), static_cast<int>(0.02 * h)) & 0xffffff, 0u);
    // A column entry: its near-black fill blended over the backdrop.
    const Box* resume = optState.resume;
    const uint32_t p =
        pixelAt(frame, w, static_cast<int>((resume->x + 0.01) * w), static_cast<int>((resume->y + resume->h / 2) * h));
    EXPECT_LT(p & 0xff, 0x4fu);
}

// The k-th of n entries lies at 0.25 + g + k (h + g) with height h.
TEST_F(MenuTest, ColumnLayout) {
    const OptState& o = optState;
    const struct {
        bool exit, appSettings;
        double h;
        std::vector<Box*> entries;
        std::vector<double> ys;
    } cases[] = {
        {false,
         false,
         0.096875,
         {o.resume, o.videoOptions, o.audioOptions, o.editKeyBinds},
         {0.2725, 0.391875, 0.51125, 0.630625}},
        {true,
         false,
         0.082,
         {o.resume, o.videoOptions, o.audioOptions, o.editKeyBinds, o.exit},
         {0.265, 0.362, 0.459, 0.556, 0.653}},
        {false,
         true,
         0.082,
         {o.resume, o.appSettings, o.videoOptions, o.audioOptions, o.editKeyBinds},
         {0.265, 0.362, 0.459, 0.556, 0.653}},
        {true,
         true,
         0.07166666666666667,
         {o.resume, o.appSettings, o.videoOptions, o.audioOptions, o.editKeyBinds, o.exit},
         {0.26, 0.3416666666666667, 0.42333333333333334, 0.505, 0.5866666666666667, 0.6683333333333333}},
    };
    optOpenMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "exit " << c.exit << ", app settings " << c.appSettings);
        optSetExitButton(c.exit);
        optSetAppSettings(c.appSettings ? appSettingsHandler : nullptr);
        runFrames(1);
        EXPECT_EQ(o.exit->visible, c.exit);
        EXPECT_EQ(o.appSettings->visible, c.appSettings);
        for (size_t k = 0; k < c.entries.size(); k++) {
            const Box* b = c.entries[k];
            EXPECT_TRUE(b->visible);
            EXPECT_NEAR(b->x, 0.25, kEps);
            EXPECT_NEAR(b->w, 0.5, kEps);
            EXPECT_NEAR(b->y, c.ys[k], kEps) << "entry " << k;
            EXPECT_NEAR(b->h, c.h, kEps) << "entry " << k;
            EXPECT_EQ(b->z, 7);
        }
        // The column always fills the band from 0.25 to 0.75.
        const Box* last = c.entries.back();
        EXPECT_NEAR(0.75 - (last->y + last->h), c.ys[0] - 0.25, kEps);
    }
    // Exit enabled while the menu is closed stays hidden until it opens.
    optCloseMenu();
    optSetExitButton(true);
    EXPECT_FALSE(o.exit->visible);
    optOpenMenu();
    EXPECT_TRUE(o.exit->visible);
}

TEST_F(MenuTest, ExitRequestsQuit) {
    optSetExitButton(true);
    optOpenMenu();
    clickOn(optState.exit);
    EXPECT_TRUE(qnQuitRequested());
    qnCancelQuit();
}

// Each toggle flips its engine setting and relabels its button; twice
// gives the first label back.
TEST_F(MenuTest, ToggleButtonsRelabel) {
    OptState& o = optState;
    const struct {
        const char* name;
        Box* panelOpener;
        Box* button;
        bool (*setting)();
        const char* whenOn;
        const char* whenOff;
    } toggles[] = {
        {"fullscreen", o.videoOptions, o.fullscreenButton, qnFullscreen, "Disable Fullscreen", "Enable Fullscreen"},
        {"v-sync", o.videoOptions, o.vsyncButton, qnVSync, "Disable V-Sync", "Enable V-Sync"},
        {"mute", o.audioOptions, o.muteButton, qnMuteWhileAway, "Don't Mute While Away", "Mute While Away"},
    };
    optOpenMenu();
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.name);
        clickOn(t.panelOpener);
        const bool first = t.setting();
        const std::string firstLabel = textOf(t.button);
        EXPECT_EQ(firstLabel, first ? t.whenOn : t.whenOff);
        clickOn(t.button);
        if (t.setting == qnFullscreen) {
            ASSERT_TRUE(settleFullscreen(!first));
        }
        EXPECT_EQ(t.setting(), !first);
        EXPECT_EQ(textOf(t.button), !first ? t.whenOn : t.whenOff);
        EXPECT_EQ(textColourOf(t.button), kText);
        clickOn(t.button);
        if (t.setting == qnFullscreen) {
            ASSERT_TRUE(settleFullscreen(first));
        }
        EXPECT_EQ(t.setting(), first);
        EXPECT_EQ(textOf(t.button), firstLabel);
        pressKey(SDLK_ESCAPE);
    }
}

TEST_F(MenuTest, FullscreenReallyChangesTheWindow) {
    optOpenMenu();
    clickOn(optState.videoOptions);
    clickOn(optState.fullscreenButton);
    EXPECT_TRUE(SDL_GetWindowFlags(qnWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The window takes the desktop's size, and the menu still fills it.
    ASSERT_TRUE(settleFullscreen(true));
    EXPECT_TRUE(optState.backdrop->visible);
    clickOn(optState.fullscreenButton);
    EXPECT_FALSE(SDL_GetWindowFlags(qnWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_TRUE(settleFullscreen(false));
}

// The volume track: the panel (0.25, 0.25, 0.5, 0.5) maps (0.1, 0.225, 0.8,
// 0.15) to x 0.3 to 0.7, y 0.3625 to 0.4375.
TEST_F(MenuTest, DraggingTheVolumeBar) {
    OptState& o = optState;
    optOpenMenu();
    clickOn(o.audioOptions);
    Slider* volume = o.volume;
    EXPECT_NEAR(volume->track->x, 0.3, kEps);
    EXPECT_NEAR(volume->track->w, 0.4, kEps);
    const double y = 0.4;

    ASSERT_TRUE(movePointer(0.5, y));
    pushPress(SDL_BUTTON_LEFT, 0.5, y);
    runFrames(1);
    ASSERT_EQ(qnHeldSlider, volume);
    EXPECT_EQ(textOf(volume->track), "Master Volume: 50%");
    EXPECT_NEAR(qnMasterVolume(), 0.5, kEps);
    EXPECT_NEAR(volume->thumb->w, 0.2, kEps);

    const struct {
        double x;
        const char* label;
        double value;
    } ends[] = {
        {0.95, "Master Volume: 100%", 1.0}, {0.05, "Master Volume: 0%", 0.0}, {0.8, "Master Volume: 100%", 1.0}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.label);
        ASSERT_TRUE(movePointer(end.x, y));
        EXPECT_EQ(textOf(volume->track), end.label);
        EXPECT_EQ(textColourOf(volume->track), kText);
        EXPECT_EQ(qnMasterVolume(), end.value);
        // Every frame of the drag sets the volume, moved or not.
        qnSetMasterVolume(-7);
        runFrames(1);
        EXPECT_EQ(qnMasterVolume(), end.value);
    }

    pushRelease(SDL_BUTTON_LEFT, 0.8, y);
    runFrames(1);
    EXPECT_EQ(qnHeldSlider, nullptr);
    qnSetMasterVolume(0.25);
    runFrames(1);
    EXPECT_EQ(qnMasterVolume(), 0.25);  // the drag is over
}

// The label shows the slider's value: a saved volume outside 0..1 shows
// clamped (and the volume follows), one that is not a number starts at full.
TEST_F(MenuTest, VolumeLabelAtTheStart) {
    const struct {
        double saved;
        const char* label;
        double volume;
        double barWidth;
    } cases[] = {
        {0.35, "Master Volume: 35%", 0.35, 0.14},
        {0.0, "Master Volume: 0%", 0.0, 0.0},
        {1.5, "Master Volume: 100%", 1.0, 0.4},
        {-0.2, "Master Volume: 0%", 0.0, 0.0},
        {std::numeric_limits<double>::infinity(), "Master Volume: 100%", 1.0, 0.4},
        {std::numeric_limits<double>::quiet_NaN(), "Master Volume: 100%", 1.0, 0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        qnSetMasterVolume(c.saved);
        restartMenu();
        EXPECT_EQ(textOf(optState.volume->track), c.label);
        EXPECT_NEAR(qnMasterVolume(), c.volume, 1e-15);
        EXPECT_NEAR(optState.volume->thumb->w, c.barWidth, 1e-12);
    }
}

TEST(OptsVolumePercent, RoundsHalfAwayFromZeroAndClamps) {
    const struct {
        double volume;
        uint32_t percent;
    } cases[] = {
        {0, 0},
        {0.004, 0},
        {0.005, 1},
        {0.125, 13},
        {0.5, 50},
        {0.994, 99},
        {0.995, 100},
        {1, 100},
        {-0.5, 0},
        {3, 100},
        {-std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::infinity(), 100},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::max(), 100},
        {std::numeric_limits<double>::denorm_min(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(optVolumePercent(c.volume), c.percent) << c.volume;
}

// What the game's entry does at the end; the key binds and the hooks go
// back to how they were.
TEST_F(MenuTest, QuitRemovesEverythingAndLeavesTheBind) {
    OptState& o = optState;
    optOpenMenu();
    clickOn(o.audioOptions);
    const uint64_t boxesBefore = qnBoxes.count;
    optQuit();
    EXPECT_EQ(o.backdrop, nullptr);
    EXPECT_FALSE(o.menuOpen);
    EXPECT_FALSE(o.audioOpen);
    EXPECT_LT(qnBoxes.count, boxesBefore);
    KeyBind* pause = findBind("Pause Menu");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->onDown, nullptr);
    pressKey(SDLK_ESCAPE);  // nothing to open now
    EXPECT_FALSE(o.menuOpen);
    // Started again, the menu works as before.
    optInit(kBackdrop, kPanel, kText, kHighlight);
    pressKey(SDLK_ESCAPE);
    EXPECT_TRUE(o.menuOpen);
    EXPECT_TRUE(o.backdrop->visible);
}

}  // namespace
