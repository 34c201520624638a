/*
 * Gives each test its own temporary folder of links to the game's files; start launches the game
 * there and stops with a failure unless a window of exactly W by H appears.
 */
#include "tests/support/game_window.h"

void GameWindowTest::SetUp() {
    ASSERT_TRUE(fileExists(testEnv("ROWDROP_RUN_DIR") + "/rd/coin_red.png"));
    dir = makeTempDir("rowdrop-e2e");
    linkGameFiles(dir);
}

void GameWindowTest::TearDown() {
    // dir is still empty when the assertion in SetUp failed, as TearDown runs even then.
    if (!dir.empty()) removeTree(dir);
}

void GameWindowTest::start(const std::vector<std::string>& extraEnv) {
    std::string error;
    window = startGameWindow(&game, dir, {}, extraEnv, &error);
    ASSERT_NE(window, 0u) << error;
    int w = 0, h = 0;
    ASSERT_TRUE(windowSize(window, &w, &h));
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    parkPointer();
}

void GameWindowTest::parkPointer() { ASSERT_TRUE(movePointer(window, 2, 2)); }

Picture GameWindowTest::shot(const std::string& keepAs) {
    Picture p;
    EXPECT_TRUE(takeScreenshot(window, &p, keepAs.empty() ? "" : screenshotKeepPath(keepAs)));
    return p;
}

bool GameWindowTest::until(const std::function<bool(const Picture&)>& test) {
    return waitUntil([&] { return test(shot()); }, 60, 0.1);
}
