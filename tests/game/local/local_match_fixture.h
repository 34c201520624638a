// The local match driven through real frames, for the tests of the screen
// and of the keys that play it: clicks and keys are real SDL events routed
// by the frame step to the screen's own callbacks.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "ai/thinker.h"
#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "game/board/board_keys.h"
#include "game/board/board_view.h"
#include "game/local/local_match_internal.h"
#include "tests/game/screen_fixture.h"
#include "tests/support/input.h"

inline const std::string Empty = "......./......./......./......./......./.......";

class LocalMatchTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        buildLocalMatch();
        ASSERT_TRUE(stepLocalMatch());
    }
    void TearDown() override {
        if (built) leaveLocalMatch();
        ScreenTest::TearDown();
        // The other tests play two at the window.
        localSession.opponent = OpponentFriend;
        localSession.colour = PersonRed;
        waitForThinkersToEnd();
    }

    // One frame of the screen, which must go on.
    void step() { ASSERT_TRUE(stepLocalMatch()); }

    // Frames until no coin falls; the fall takes 0.15 s of frame time.
    void untilLanded() {
        const uint64_t start = SDL_GetTicks64();
        while (boardView.fallingCoin) {
            ASSERT_LT(SDL_GetTicks64() - start, 20000u) << "the coin never came to rest";
            step();
        }
    }

    // A player's click on a column's arrow, then the coin's whole fall.
    void play(int column) {
        pushClickOnBox(boardView.columnArrows[column]);
        step();
        untilLanded();
    }
    void playAll(const char* columns) {
        for (const char* c = columns; *c; c++) {
            ASSERT_NO_FATAL_FAILURE(play(*c - '0'));
        }
    }

    // "Back to Main Menu": the screen ends and leaves nothing behind.
    void leave() {
        pushClickOnBox(localMatch.backButton);
        EXPECT_FALSE(stepLocalMatch());
        leaveLocalMatch();
        EXPECT_EQ(qnBoxes.count, 0u);
    }
    // The screen again, and its first frame.
    void comeBack() {
        buildLocalMatch();
        step();
    }

    // Clicks on the opponent button until it names the opponent.
    void chooseOpponent(Opponent opponent) {
        for (int i = 0; i < OpponentCount && localSession.opponent != opponent; i++) {
            pushClickOnBox(localMatch.opponentButton);
            step();
        }
        ASSERT_EQ(localSession.opponent, opponent);
    }
    // Clicks on the colour button until it names the person's colour.
    void chooseColour(PersonColour colour) {
        for (int i = 0; i < PersonColourCount && localSession.colour != colour; i++) {
            pushClickOnBox(localMatch.colourButton);
            step();
        }
        ASSERT_EQ(localSession.colour, colour);
    }

    // Frames until the computer's coin has been played and has come to rest.
    void untilComputerPlayed() {
        const uint64_t start = SDL_GetTicks64();
        while (localMatch.computerThinking || boardView.fallingCoin) {
            ASSERT_LT(SDL_GetTicks64() - start, 20000u) << "the computer never played";
            step();
        }
    }
    // The computer, which has the turn, will play column instead of the move
    // it thinks of, after its pause as ever: a known game at any level.
    void computerWillDrop(int column) {
        ASSERT_TRUE(localMatch.computerThinking) << "the computer does not have the turn";
        localMatch.computerColumn = column;
    }
    // The same, and frames until its coin has come to rest.
    void computerDrops(int column) {
        ASSERT_NO_FATAL_FAILURE(computerWillDrop(column));
        ASSERT_NO_FATAL_FAILURE(untilComputerPlayed());
    }

    // Frames for the given time.
    void framesFor(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) step();
    }

    // Every thinking thread, dropped ones too, ends on its own.
    static void waitForThinkersToEnd() {
        const uint64_t start = SDL_GetTicks64();
        while (runningThinkers() > 0 && SDL_GetTicks64() - start < 10000) SDL_Delay(1);
        EXPECT_EQ(runningThinkers(), 0) << "a thinking thread never ended";
    }

    static std::string scoreText() {
        char text[64];
        std::snprintf(text, sizeof text, "Blue: %u | Red: %u", localSession.blueWins, localSession.redWins);
        return text;
    }
    static Texture* coin(bool blue) { return qnLoadImage(coinImage(blue)); }

    void expectArrowsShowCoin(bool blue) {
        for (Box* arrow : boardView.columnArrows) EXPECT_EQ(arrow->hoverTexture, coin(blue));
    }

    // The match is over: its result covers the window, the counts are as
    // given and the score line shows them.
    void expectEnded(MatchOutcome outcome, const char* text, uint32_t red, uint32_t blue) {
        EXPECT_EQ(localMatch.outcome, outcome);
        EXPECT_TRUE(localMatch.resultBox->visible);
        EXPECT_EQ(textureKey(localMatch.resultBox), text);
        EXPECT_EQ(localSession.redWins, red);
        EXPECT_EQ(localSession.blueWins, blue);
        EXPECT_EQ(textureKey(localMatch.scoreBox), scoreText());
    }

    bool built = true;
};

// The same with the keys of board play started, as the game starts them.
class KeyedMatchTest : public LocalMatchTest {
protected:
    void SetUp() override {
        startBoardKeys();
        ASSERT_NO_FATAL_FAILURE(LocalMatchTest::SetUp());
        // Away from the arrows and the buttons: the pointer chooses no
        // column, and it stays still unless a test moves it.
        ASSERT_TRUE(movePointer(0.6, 0.97));
    }
    void TearDown() override {
        LocalMatchTest::TearDown();
        stopBoardKeys();
    }

    // A key press and release, then a frame.
    void key(SDL_Keycode symbol) {
        pushKeyStroke(symbol);
        step();
    }
};
