// Shared by the screen tests: the game's files in the engine's working
// folder, a 1280 x 720 window, and no box left behind by a test.
#pragma once
#include <gtest/gtest.h>

class ScreenTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
};

// Every cell's code, bottom row first, as text: "." empty, "R" red, "B" blue.
struct Board;
std::string boardText(const Board* board);
// The key of a box's texture (the text of a rendered label), or "" when it
// shows none.
struct Box;
std::string textureKey(const Box* box);
// The board view's marks on a winning line, laid out as boardText: "X" a
// cell with its ring, "." none, "?" a mark that is not the ring in its
// cell in front of the coins.
std::string marksShown();
