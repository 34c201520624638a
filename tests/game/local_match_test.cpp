// The local match through real frames: clicks are real SDL events routed by
// the frame step to the screen's own callbacks.
#include <SDL.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "tests/game/local_match_fixture.h"

namespace {

TEST_F(LocalMatchTest, StartsEmptyWithRedToMove) {
    EXPECT_EQ(boardText(localMatch.board), Empty);
    EXPECT_FALSE(localMatch.blueToMove);
    EXPECT_FALSE(localMatch.resultBox->visible);
    EXPECT_EQ(boardView.coins.count, 0u);
    EXPECT_EQ(textureKey(localMatch.scoreBox), scoreText());
    EXPECT_EQ(textureKey(localMatch.backButton), "Back to Main Menu");
    for (Box* arrow : boardView.columnArrows) EXPECT_TRUE(arrow->visible);
    expectArrowsShowCoin(false);
}

TEST_F(LocalMatchTest, TurnsAlternateStartingWithRed) {
    play(3);
    EXPECT_EQ(boardText(localMatch.board), "...R.../......./......./......./......./.......");
    EXPECT_TRUE(localMatch.blueToMove);
    expectArrowsShowCoin(true);
    play(3);
    play(4);
    EXPECT_EQ(boardText(localMatch.board), "...RR../...B.../......./......./......./.......");
    EXPECT_TRUE(localMatch.blueToMove);

    // One coin box per move, each the mover's colour, resting in its cell.
    ASSERT_EQ(boardView.coins.count, 3u);
    int red = 0, blue = 0;
    for (uint64_t i = 0; i < boardView.coins.count; i++) {
        Box* c = qnListAt<Box>(&boardView.coins, i);
        const int column = static_cast<int>((c->x - 0.15) / 0.1 + 0.5);
        ASSERT_NE(c->texture, nullptr);
        const bool isBlue = c->texture == coin(true);
        if (isBlue) {
            blue++;
            EXPECT_EQ(column, 3);
            EXPECT_EQ(c->y, boardCellY(1));
        } else {
            red++;
            EXPECT_EQ(c->y, boardCellY(0));
        }
        EXPECT_TRUE(c->keepAspect);
        EXPECT_EQ(c->z, 128);
    }
    EXPECT_EQ(red, 2);
    EXPECT_EQ(blue, 1);
}

TEST_F(LocalMatchTest, TheFrameLiesWhereTheBoardPutsIt) {
    // Squares column by column, each from the top line; left then right
    // sides; then the corners on the end pieces of each side. Places are
    // computed here as the board computes them, so they must match exactly.
    struct Piece {
        std::string image;
        double x, y;
    };
    std::vector<Piece> want;
    for (int i = 0; i < 7; i++)
        for (int j = 0; j < 6; j++) want.push_back({"rd/square.png", 0.15 + 0.1 * i, 0.2 + 0.1 * j});
    for (int j = 0; j < 6; j++) want.push_back({"rd/leftside.png", 0.05, 0.2 + 0.1 * j});
    for (int j = 0; j < 6; j++) want.push_back({"rd/rightside.png", 0.85, 0.2 + 0.1 * j});
    want.push_back({"rd/topleft.png", 0.05, 0.2});
    want.push_back({"rd/topright.png", 0.85, 0.2});
    want.push_back({"rd/bottomleft.png", 0.05, 0.7});
    want.push_back({"rd/bottomright.png", 0.85, 0.7});
    ASSERT_EQ(std::size(boardView.framePieces), want.size());
    for (size_t n = 0; n < want.size(); n++) {
        SCOPED_TRACE(n);
        const Box* piece = boardView.framePieces[n];
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(textureKey(piece), want[n].image);
        EXPECT_EQ(piece->x, want[n].x);
        EXPECT_EQ(piece->y, want[n].y);
        EXPECT_EQ(piece->w, 0.1);
        EXPECT_EQ(piece->h, 0.1);
        EXPECT_EQ(piece->z, 64);
        EXPECT_TRUE(piece->keepAspect);
        // Only the squares are outlined, in gold.
        EXPECT_EQ(piece->borderColour, n < 42 ? 0xff59c8eeu : 0u);
    }
}

TEST_F(LocalMatchTest, CoinFallsWithTheFrameTimeAndStopsExactlyInItsCell) {
    pushClickOnBox(boardView.columnArrows[5]);
    step();
    ASSERT_NE(boardView.fallingCoin, nullptr);
    Box* falling = boardView.fallingCoin;
    EXPECT_DOUBLE_EQ(falling->y, 0.1 + 4 * qnFrameTime());
    EXPECT_EQ(boardView.fallTarget, 0.7);
    const uint64_t start = SDL_GetTicks64();
    while (boardView.fallingCoin) {
        ASSERT_LT(SDL_GetTicks64() - start, 20000u);
        const double before = falling->y;
        step();
        if (boardView.fallingCoin) {
            EXPECT_DOUBLE_EQ(falling->y, before + 4 * qnFrameTime());
        }
    }
    EXPECT_EQ(falling->y, 0.7);
}

TEST_F(LocalMatchTest, AClickWhileACoinFallsDropsNothing) {
    // Both clicks reach the screen in the same frame: the second lands while
    // the first coin is still at the top.
    pushClickOnBox(boardView.columnArrows[0]);
    pushClickOnBox(boardView.columnArrows[1]);
    step();
    EXPECT_EQ(boardText(localMatch.board), "R....../......./......./......./......./.......");
    EXPECT_EQ(boardView.coins.count, 1u);
    EXPECT_TRUE(localMatch.blueToMove);
    untilLanded();
    play(1);
    EXPECT_EQ(boardText(localMatch.board), "RB...../......./......./......./......./.......");
}

TEST_F(LocalMatchTest, SixthCoinHidesTheColumnsArrowOnly) {
    playAll("22222");
    EXPECT_TRUE(boardView.columnArrows[2]->visible);
    play(2);
    EXPECT_FALSE(boardView.columnArrows[2]->visible);
    for (int c = 0; c < BoardColumns; c++) {
        if (c != 2) {
            EXPECT_TRUE(boardView.columnArrows[c]->visible) << c;
        }
    }
    EXPECT_EQ(boardText(localMatch.board), "..R..../..B..../..R..../..B..../..R..../..B....");
    EXPECT_FALSE(localMatch.resultBox->visible);

    // Where the arrow was, a click reaches nothing; the other columns play.
    pushClickOnBox(boardView.columnArrows[2]);
    step();
    EXPECT_EQ(boardView.coins.count, 6u);
    EXPECT_FALSE(localMatch.blueToMove);
    play(3);
    EXPECT_EQ(boardText(localMatch.board), "..RR.../..B..../..R..../..B..../..R..../..B....");
}

TEST_F(LocalMatchTest, AWinShowsTheWinnersTextCountsItAndAClickReplaysWithRed) {
    const uint32_t red0 = redWins, blue0 = blueWins;
    playAll("0101010");
    expectEnded(MatchWon, "Red Wins! (Click to replay.)", red0 + 1, blue0);
    // The turn stays with the winner.
    EXPECT_FALSE(localMatch.blueToMove);

    // The result covers the board: a click on an arrow replays instead.
    pushClickOnBox(boardView.columnArrows[6]);
    step();
    EXPECT_FALSE(localMatch.resultBox->visible);
    EXPECT_EQ(boardText(localMatch.board), Empty);
    EXPECT_EQ(boardView.coins.count, 0u);
    EXPECT_EQ(boardView.fallingCoin, nullptr);
    EXPECT_FALSE(localMatch.blueToMove);
    for (Box* arrow : boardView.columnArrows) EXPECT_TRUE(arrow->visible);
    expectArrowsShowCoin(false);
    EXPECT_EQ(redWins, red0 + 1);

    // Blue wins the next one along a diagonal; after it red starts again.
    playAll("3120313322");
    expectEnded(MatchWon, "Blue Wins! (Click to replay.)", red0 + 1, blue0 + 1);
    pushClick(0.5, 0.5);
    step();
    play(0);
    EXPECT_EQ(boardText(localMatch.board), "R....../......./......./......./......./.......");
}

TEST_F(LocalMatchTest, AFullBoardWithNoFourIsADrawAndCountsNothing) {
    const uint32_t red0 = redWins, blue0 = blueWins;
    playAll("43601455115016015510463266046520424222333");
    EXPECT_EQ(localMatch.outcome, MatchPlaying);
    play(3);
    expectEnded(MatchDrawn, "Nobody Wins! (Click to replay.)", red0, blue0);
    EXPECT_EQ(boardView.coins.count, 42u);
    pushClick(0.9, 0.1);
    step();
    EXPECT_EQ(boardText(localMatch.board), Empty);
    EXPECT_EQ(localMatch.outcome, MatchPlaying);
}

TEST_F(LocalMatchTest, AFourThatFillsTheLastCellIsAWinNotADraw) {
    const uint32_t red0 = redWins, blue0 = blueWins;
    playAll("45644434123253061146022305603110053612625");
    EXPECT_EQ(localMatch.outcome, MatchPlaying);
    play(5);
    for (Box* arrow : boardView.columnArrows) EXPECT_FALSE(arrow->visible);
    // Frames with every column full do not turn the win into a draw.
    step();
    expectEnded(MatchWon, "Blue Wins! (Click to replay.)", red0, blue0 + 1);
}

TEST_F(LocalMatchTest, LeavingAndComingBackShowsAnEmptyBoardAndTheSameScore) {
    playAll("1010101");
    ASSERT_EQ(localMatch.outcome, MatchWon);
    const std::string score = textureKey(localMatch.scoreBox);

    // The back button lies in front of the result that covers the window.
    pushClickOnBox(localMatch.backButton);
    EXPECT_FALSE(stepLocalMatch());
    leaveLocalMatch();
    EXPECT_EQ(qnBoxes.count, 0u);
    EXPECT_EQ(boardView.coins.count, 0u);

    buildLocalMatch();
    step();
    EXPECT_EQ(boardText(localMatch.board), Empty);
    EXPECT_EQ(boardView.coins.count, 0u);
    EXPECT_FALSE(localMatch.resultBox->visible);
    EXPECT_FALSE(localMatch.blueToMove);
    EXPECT_EQ(textureKey(localMatch.scoreBox), score);
    play(6);
    EXPECT_EQ(boardText(localMatch.board), "......R/......./......./......./......./.......");
}

TEST_F(LocalMatchTest, QuitLeavesTheScreenInAnyState) {
    pushClickOnBox(boardView.columnArrows[0]);
    pushQuit();
    step();
    // The loop sees the request before its next frame.
    EXPECT_TRUE(qnQuitRequested());
    EXPECT_FALSE(stepLocalMatch());
}

}  // namespace
