// The pause menu in the real rowdrop, used as a player would: real X pointer
// moves, clicks and key presses, checked from screenshots and from the
// settings files the game writes at exit and reads at the next start.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "tests/support/desktop.h"
#include "tests/support/game_window.h"
#include "tests/support/process.h"

namespace {

constexpr int W = GameWindowTest::W, H = GameWindowTest::H;

int px(double x) { return static_cast<int>(x * W); }
int py(double y) { return static_cast<int>(y * H); }

// The main menu's "Options" and "Exit" buttons.
const double kOptionsY = 0.695, kExitY = 0.785;
// The pause menu's column without Exit: four entries of height 0.096875.
const double kVideoOptionsY = 0.391875 + 0.096875 / 2, kAudioOptionsY = 0.51125 + 0.096875 / 2,
             kEditKeyBindsY = 0.630625 + 0.096875 / 2;
// Inside the panels (0.25, 0.25, 0.5, 0.5): the second button (v-sync, or
// the volume bar) and "Back".
const double kSecondButtonTop = 0.3625, kSecondButtonBottom = 0.4375, kPanelBackY = 0.7;
// The key-bind editor's list: 16 rows in (0.275, 0.0725, 0.45, 0.8075);
// key boxes span x 0.60125 to 0.71375 of the window.
const double kRowHeight = 0.8075 / 16;
double keyBoxCentreY(int row) { return 0.0725 + (row + 0.5) * kRowHeight; }
const double kKeyBoxX = 0.6575;

bool isBackdrop(int r, int g, int b) { return r == 0x4f && g == 0x4f && b == 0x4f; }
bool isWhite(int r, int g, int b) { return r > 230 && g > 230 && b > 230; }
bool isArmedFill(int r, int g, int b) { return r == 0x3f && g == 0x3f && b == 0x3f; }
bool isInk(int r, int g, int b) { return r < 100 && g < 100 && b < 100; }
// A button under the pointer: the highlight (blue) blended over the panel.
bool isHighlight(int r, int, int b) { return b > 150 && b > r + 80; }
bool isButtonGrey(int r, int g, int b) { return r == 191 && g == 191 && b == 191; }

// The main menu's "Exit" outline, light grey.
bool mainMenuShown(const Picture& p) {
    for (int y = py(0.76) - 2; y <= py(0.76) + 2; y++)
        if (p.count(px(0.375), y, px(0.625), y + 1, isButtonGrey) > px(0.25) * 3 / 4) return true;
    return false;
}
bool isGold(int r, int g, int b) { return r == 238 && g == 200 && b == 89; }
// The gold outlines of the local match's board.
bool boardShown(const Picture& p) { return p.count(0, 0, W, H, isGold) > 2000; }
// The about screen's "ENet License" outline.
bool aboutShown(const Picture& p) {
    for (int y = py(0.475) - 2; y <= py(0.475) + 2; y++)
        if (p.count(px(0.3), y, px(0.7), y + 1, isButtonGrey) > px(0.4) * 3 / 4) return true;
    return false;
}
// The opaque backdrop left of the column.
bool pauseMenuShown(const Picture& p) {
    const int area = px(0.2) * (py(0.9) - py(0.1));
    return p.count(0, py(0.1), px(0.2), py(0.9), isBackdrop) > area * 9 / 10;
}
// The white list area, below the few rows the game has.
bool editorShown(const Picture& p) {
    const int area = (px(0.55) - px(0.3)) * (py(0.85) - py(0.6));
    return p.count(px(0.3), py(0.6), px(0.55), py(0.85), isWhite) > area * 9 / 10;
}

// The light grey top edge of the video or audio panel (0.25, 0.25, 0.5, 0.5).
bool panelShown(const Picture& p) {
    for (int y = py(0.25) - 2; y <= py(0.25) + 2; y++)
        if (p.count(px(0.25), y, px(0.75), y + 1, isButtonGrey) > px(0.5) * 3 / 4) return true;
    return false;
}

struct Region {
    int x0, y0, x1, y1;
};
// The inside of a key box of the editor.
Region keyBox(int row) {
    const int y = py(keyBoxCentreY(row));
    return {px(0.60125) + 3, y - 8, px(0.71375) - 3, y + 8};
}
// The inside of the second button of a panel.
const Region kSecondButton = {px(0.3) + 2, py(kSecondButtonTop) + 2, px(0.7) - 2, py(kSecondButtonBottom) - 2};

int countIn(const Picture& p, const Region& r, const std::function<bool(int, int, int)>& test) {
    return p.count(r.x0, r.y0, r.x1, r.y1, test);
}
int areaOf(const Region& r) { return (r.x1 - r.x0) * (r.y1 - r.y0); }
std::vector<uint32_t> pixelsIn(const Picture& p, const Region& r) {
    std::vector<uint32_t> out;
    for (int y = r.y0; y < r.y1; y++)
        for (int x = r.x0; x < r.x1; x++) out.push_back(p.at(x, y));
    return out;
}

uint32_t u32At(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = v << 8 | static_cast<uint8_t>(s[at + i]);
    return v;
}

// The key a "keybinds" file holds for a bind, as the 64-bit word (kind
// above code); 0 when the bind is not in it or the file is cut short.
uint64_t savedKey(const std::string& file, const std::string& name) {
    if (file.size() < 4) return 0;
    size_t at = 4;
    for (uint32_t n = u32At(file, 0); n > 0; n--) {
        if (at + 4 > file.size()) return 0;
        const uint32_t length = u32At(file, at);
        at += 4;
        if (at + length + 1 > file.size()) return 0;
        const std::string entry = file.substr(at, length);
        at += length;
        const uint8_t kind = static_cast<uint8_t>(file[at++]);
        uint32_t code = 0;
        if (kind == 1) {
            if (at + 4 > file.size()) return 0;
            code = u32At(file, at);
            at += 4;
        } else if (kind == 2 || kind == 3) {
            if (at + 1 > file.size()) return 0;
            code = static_cast<uint8_t>(file[at++]);
        }
        if (entry == name) return static_cast<uint64_t>(kind) << 32 | code;
    }
    return 0;
}

float savedVolume(const std::string& settings) {
    float v = -1;
    if (settings.size() == 16) std::memcpy(&v, settings.data() + 12, sizeof v);
    return v;
}

class PauseMenuEndToEnd : public GameWindowTest {
protected:
    void start() {
        ASSERT_NO_FATAL_FAILURE(GameWindowTest::start());
        ASSERT_TRUE(until(mainMenuShown)) << "the main menu never appeared";
    }
    void click(double x, double y) {
        ASSERT_TRUE(clickAt(window, px(x), py(y)));
        parkPointer();
    }
    void key(const char* name) { ASSERT_TRUE(pressKey(window, name)); }

    // The main menu's Exit; the game writes its files and ends with 0.
    void exitGame() {
        ASSERT_TRUE(until(mainMenuShown));
        ASSERT_TRUE(clickAt(window, px(0.5), py(kExitY)));  // the window goes: nothing more to point at
        const ChildResult r = game.wait(60);
        EXPECT_FALSE(r.timedOut);
        EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
};

// "Pause Menu" is the third bind the game makes (after the wheel's two).
const int kPauseMenuRow = 2;

TEST_F(PauseMenuEndToEnd, RebindingThePauseKeyLastsAcrossRuns) {
    start();
    // Escape opens the menu over any screen; "Options" does the same.
    key("Escape");
    ASSERT_TRUE(until(pauseMenuShown)) << "Escape did not open the pause menu";
    key("Escape");
    ASSERT_TRUE(until(mainMenuShown));
    click(0.5, kOptionsY);
    ASSERT_TRUE(until(pauseMenuShown)) << "\"Options\" did not open the pause menu";
    shot("opts-pause-menu.png");

    click(0.5, kEditKeyBindsY);
    ASSERT_TRUE(until(editorShown)) << "the key-bind editor did not open";
    const Region pauseKey = keyBox(kPauseMenuRow);
    const Picture before = shot("opts-editor.png");
    ASSERT_GT(countIn(before, pauseKey, isInk), 20) << "no key name in the Pause Menu row";

    // Arm the Pause Menu row, then press F1.
    click(kKeyBoxX, keyBoxCentreY(kPauseMenuRow));
    ASSERT_TRUE(until([&](const Picture& p) { return countIn(p, pauseKey, isArmedFill) > areaOf(pauseKey) * 9 / 10; }))
        << "the key box did not arm";
    key("F1");
    ASSERT_TRUE(until([&](const Picture& p) {
        return countIn(p, pauseKey, isArmedFill) == 0 && countIn(p, pauseKey, isInk) > 10 &&
               pixelsIn(p, pauseKey) != pixelsIn(before, pauseKey);
    })) << "the key box did not show a new key";
    shot("opts-editor-f1.png");
    EXPECT_TRUE(editorShown(shot()));

    // F1 now closes the editor, then the menu; Escape does nothing.
    key("F1");
    ASSERT_TRUE(until([](const Picture& p) { return pauseMenuShown(p) && !editorShown(p); }));
    key("F1");
    ASSERT_TRUE(until(mainMenuShown));
    ASSERT_NO_FATAL_FAILURE(exitGame());
    EXPECT_EQ(savedKey(readFile(dir + "/keybinds"), "Pause Menu"), 0x100000000u | SDLK_F1);

    // The next run: Escape is no pause key any more. Were it one, the F1
    // after it would close the menu again instead of opening it.
    ASSERT_NO_FATAL_FAILURE(start());
    key("Escape");
    key("F1");
    ASSERT_TRUE(until(pauseMenuShown)) << "F1 did not open the pause menu";
    key("F1");
    ASSERT_TRUE(until(mainMenuShown));
    ASSERT_NO_FATAL_FAILURE(exitGame());
    EXPECT_EQ(savedKey(readFile(dir + "/keybinds"), "Pause Menu"), 0x100000000u | SDLK_F1);
}

TEST_F(PauseMenuEndToEnd, VSyncAndVolumeLastAcrossRuns) {
    start();
    click(0.5, kOptionsY);
    ASSERT_TRUE(until(pauseMenuShown));

    // V-sync: on at the first start; its button relabels when clicked.
    click(0.5, kVideoOptionsY);
    Picture vsyncOn;
    ASSERT_TRUE(until([&](const Picture& p) {
        vsyncOn = p;
        return panelShown(p) && countIn(p, kSecondButton, isInk) > areaOf(kSecondButton) / 2 &&
               countIn(p, kSecondButton, isHighlight) == 0;
    })) << "the video panel did not open";
    click(0.5, 0.4);
    Picture vsyncOff;
    ASSERT_TRUE(until([&](const Picture& p) {
        vsyncOff = p;
        return panelShown(p) && countIn(p, kSecondButton, isHighlight) == 0 &&
               pixelsIn(p, kSecondButton) != pixelsIn(vsyncOn, kSecondButton);
    })) << "the v-sync button kept its label";
    shot("opts-video-vsync-off.png");
    click(0.5, kPanelBackY);

    // Master volume: a click 35% along the bar.
    click(0.5, kAudioOptionsY);
    const Region volume = {px(0.3), py(kSecondButtonTop), px(0.7), py(kSecondButtonBottom)};
    Picture full;
    ASSERT_TRUE(until([&](const Picture& p) {
        full = p;
        return panelShown(p) && countIn(p, volume, isHighlight) > areaOf(volume) / 2;
    })) << "the audio panel did not open at full volume";
    click(0.44, 0.4);
    Picture lowered;
    ASSERT_TRUE(until([&](const Picture& p) {
        lowered = p;
        const int bar = countIn(p, volume, isHighlight);
        return bar > areaOf(volume) / 5 && bar < areaOf(volume) * 2 / 5;
    })) << "the volume bar did not follow the click";
    shot("opts-audio-35.png");
    key("Escape");  // the audio panel
    key("Escape");  // the menu
    ASSERT_NO_FATAL_FAILURE(exitGame());
    const std::string settings = readFile(dir + "/settings");
    ASSERT_EQ(settings.size(), 16u);
    EXPECT_EQ(settings[1], 0) << "v-sync saved on";
    EXPECT_NEAR(savedVolume(settings), 0.35, 0.005);

    // The next run shows the same labels and the same bar.
    ASSERT_NO_FATAL_FAILURE(start());
    click(0.5, kOptionsY);
    ASSERT_TRUE(until(pauseMenuShown));
    click(0.5, kVideoOptionsY);
    EXPECT_TRUE(until([&](const Picture& p) {
        return pixelsIn(p, kSecondButton) == pixelsIn(vsyncOff, kSecondButton);
    })) << "the v-sync button does not show the saved setting";
    click(0.5, kPanelBackY);
    click(0.5, kAudioOptionsY);
    EXPECT_TRUE(until([&](const Picture& p) { return pixelsIn(p, volume) == pixelsIn(lowered, volume); }))
        << "the volume bar does not show the saved volume";
    shot("opts-audio-restarted.png");
    key("Escape");
    key("Escape");
    ASSERT_NO_FATAL_FAILURE(exitGame());
}

// The menu lies over every screen: it hides the screen, which keeps
// running behind it, and swallows clicks meant for the screen's buttons.
TEST_F(PauseMenuEndToEnd, OverEveryScreen) {
    start();
    click(0.5, 0.5);  // "Local 2-Player Game (Offline)"
    ASSERT_TRUE(until(boardShown)) << "the local match did not start";
    key("Escape");
    ASSERT_TRUE(until([](const Picture& p) { return pauseMenuShown(p) && !boardShown(p); }));
    shot("opts-over-local-match.png");
    click(0.125, 0.965);  // where "Back to Main Menu" lies, under the backdrop
    key("Escape");
    ASSERT_TRUE(until(boardShown)) << "the click went through the backdrop";
    EXPECT_FALSE(mainMenuShown(shot()));

    click(0.125, 0.965);  // now it does go back
    ASSERT_TRUE(until(mainMenuShown));
    click(0.5, 0.605);  // "About"
    ASSERT_TRUE(until(aboutShown));
    key("Escape");
    ASSERT_TRUE(until([](const Picture& p) { return pauseMenuShown(p) && !aboutShown(p); }));
    // Where "Back" lies the menu's "Audio Options" takes the click.
    click(0.5, 0.575);
    ASSERT_TRUE(until(panelShown));
    key("Escape");
    key("Escape");
    ASSERT_TRUE(until(aboutShown)) << "the click went through the menu";

    ASSERT_TRUE(requestClose(window));
    const ChildResult r = game.wait(60);
    EXPECT_TRUE(r.exited && r.exitCode == 0) << r.err;
}

}  // namespace
