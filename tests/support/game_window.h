// A fixture for end-to-end tests of the real game: a working folder of its
// own holding links to the game's files, the game started there with the
// window it opens when nothing is saved, and screenshots of that window.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/desktop.h"
#include "tests/support/process.h"

class GameWindowTest : public testing::Test {
public:
    // The window the game opens when there are no saved settings.
    static constexpr int W = 1280, H = 720;

protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the game (extraEnv: more environment settings), checks that its
    // window has the default size and parks the pointer.
    void start(const std::vector<std::string>& extraEnv = {});
    // Away from every button, so that nothing shows its hover look.
    void parkPointer();
    // The window's contents; a copy is kept under keepAs when screenshots
    // are kept (ROWDROP_SCREENSHOT_DIR).
    Picture shot(const std::string& keepAs = "");
    // Screenshots until one satisfies test, within a generous bound.
    bool until(const std::function<bool(const Picture&)>& test);

    std::string dir;
    Child game;
    unsigned long window = 0;
};
