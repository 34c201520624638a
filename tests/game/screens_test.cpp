// The main menu and the about screen through real frames: each choice leads
// to its screen, and every screen leaves no box behind.
#include <gtest/gtest.h>

#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "game/main_menu.h"
#include "tests/game/screen_fixture.h"
#include "tests/support/input.h"

namespace {

class MainMenuTest : public ScreenTest {};

// Window-relative centres of the menu's buttons.
constexpr double OnlineX = 0.5, OnlineY = 0.38;
constexpr double LocalX = 0.5, LocalY = 0.50;
constexpr double AboutX = 0.5, AboutY = 0.605;
constexpr double OptionsX = 0.5, OptionsY = 0.695;
constexpr double ExitX = 0.5, ExitY = 0.785;

TEST_F(MainMenuTest, ExitEndsTheMenuWithNoChoice) {
    pushClick(ExitX, ExitY);
    runMainMenu();
    EXPECT_TRUE(qnQuitRequested());
    EXPECT_EQ(menuChoice, MenuNone);
}

TEST_F(MainMenuTest, OptionsKeepsTheMenuOpen) {
    // The quit in the same frame is what ends the menu here.
    pushClick(OptionsX, OptionsY);
    pushQuit();
    runMainMenu();
    EXPECT_EQ(menuChoice, MenuNone);
}

struct ChoiceCase {
    const char* name;
    double x, y;
    MenuChoice choice;
};

class MainMenuChoice : public ScreenTest, public testing::WithParamInterface<ChoiceCase> {};

// A click chooses the screen; the quit that follows in the same frame makes
// the chosen screen return before its first frame, so the test sees the
// whole path menu -> screen -> back without a loop of its own.
TEST_P(MainMenuChoice, RunsTheChosenScreenAndTearsEverythingDown) {
    pushClick(GetParam().x, GetParam().y);
    pushQuit();
    runMainMenu();
    EXPECT_EQ(menuChoice, GetParam().choice);
}

INSTANTIATE_TEST_SUITE_P(Table, MainMenuChoice,
                         testing::Values(ChoiceCase{"Online", OnlineX, OnlineY, MenuOnline},
                                         ChoiceCase{"Local", LocalX, LocalY, MenuLocal},
                                         ChoiceCase{"About", AboutX, AboutY, MenuAbout},
                                         ChoiceCase{"Nothing", 0.05, 0.05, MenuNone}),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

}  // namespace
