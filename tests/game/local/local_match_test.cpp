// The local match through real frames: clicks are real SDL events routed by
// the frame step to the screen's own callbacks.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "ai/thinker.h"
#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "game/board/board_view.h"
#include "game/local/local_match_internal.h"
#include "tests/game/local/local_match_fixture.h"
#include "tests/game/screen_fixture.h"
#include "tests/support/input.h"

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
    const uint32_t red0 = localSession.redWins, blue0 = localSession.blueWins;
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
    EXPECT_EQ(localSession.redWins, red0 + 1);

    // Blue wins the next one along a diagonal; after it red starts again.
    playAll("3120313322");
    expectEnded(MatchWon, "Blue Wins! (Click to replay.)", red0 + 1, blue0 + 1);
    pushClick(0.5, 0.5);
    step();
    play(0);
    EXPECT_EQ(boardText(localMatch.board), "R....../......./......./......./......./.......");
}

TEST_F(LocalMatchTest, AFullBoardWithNoFourIsADrawAndCountsNothing) {
    const uint32_t red0 = localSession.redWins, blue0 = localSession.blueWins;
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
    const uint32_t red0 = localSession.redWins, blue0 = localSession.blueWins;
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

// Against the computer: the same screen, with its opponent chosen by real
// clicks on its button, and the computer's moves made on its own thread.
class ComputerMatchTest : public LocalMatchTest {
protected:
    void TearDown() override {
        LocalMatchTest::TearDown();
        // The other tests play two at the window.
        localSession.opponent = OpponentFriend;
        waitForThinkersToEnd();
    }

    void chooseOpponent(Opponent opponent) {
        for (int i = 0; i < OpponentCount && localSession.opponent != opponent; i++) {
            pushClickOnBox(localMatch.opponentButton);
            step();
        }
        ASSERT_EQ(localSession.opponent, opponent);
    }

    // Frames until the computer's coin has been played and has come to rest.
    void untilComputerPlayed() {
        const uint64_t start = SDL_GetTicks64();
        while (localMatch.computerThinking || boardView.fallingCoin) {
            ASSERT_LT(SDL_GetTicks64() - start, 20000u) << "the computer never played";
            step();
        }
    }

    // Frames for the given time, in which nothing may change the board.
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

    static int count(const std::string& board, char cell) {
        int n = 0;
        for (char c : board) n += c == cell;
        return n;
    }

    // Every coin lies on the bottom row or on another coin.
    static void expectCoinsRest(const Board* board) {
        for (int c = 0; c < BoardColumns; c++)
            for (int r = 1; r < BoardRows; r++)
                if (boardCell(board, c, r) != CellEmpty) {
                    EXPECT_NE(boardCell(board, c, r - 1), CellEmpty) << "a coin floats at " << c << "," << r;
                }
    }

    void expectTheComputersTurn() {
        EXPECT_TRUE(computerToMove());
        EXPECT_FALSE(playerMayMove());
        // Under the pointer an arrow shows only itself.
        for (Box* arrow : boardView.columnArrows) EXPECT_EQ(arrow->hoverTexture, nullptr);
    }
};

TEST_F(ComputerMatchTest, TheOpponentButtonMirrorsTheWayOutAndCyclesItsLabels) {
    const Box* button = localMatch.opponentButton;
    const Box* back = localMatch.backButton;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->x, 0.76);
    EXPECT_EQ(button->y, back->y);
    EXPECT_EQ(button->w, back->w);
    EXPECT_EQ(button->h, back->h);
    EXPECT_EQ(button->z, 28);
    EXPECT_EQ(button->hoverable, back->hoverable);
    EXPECT_EQ(button->borderColour, back->borderColour);
    EXPECT_EQ(button->hoverFillColour, back->hoverFillColour);
    EXPECT_EQ(button->hoverBorderColour, back->hoverBorderColour);
    EXPECT_EQ(button->hoverTexture, nullptr);
    EXPECT_EQ(textureKey(button), "Opponent: Friend");

    const struct {
        Opponent opponent;
        const char* label;
    } cycle[] = {
        {OpponentEasy, "Opponent: Computer (Easy)"},
        {OpponentMedium, "Opponent: Computer (Medium)"},
        {OpponentHard, "Opponent: Computer (Hard)"},
        {OpponentPerfect, "Opponent: Computer (Perfect)"},
        {OpponentFriend, "Opponent: Friend"},
        {OpponentEasy, "Opponent: Computer (Easy)"},
        {OpponentMedium, "Opponent: Computer (Medium)"},
        {OpponentHard, "Opponent: Computer (Hard)"},
    };
    for (const auto& c : cycle) {
        pushClickOnBox(localMatch.opponentButton);
        step();
        EXPECT_EQ(localSession.opponent, c.opponent);
        EXPECT_EQ(textureKey(localMatch.opponentButton), c.label);
    }

    // The choice is kept for the run of the program, like the score.
    pushClickOnBox(localMatch.backButton);
    EXPECT_FALSE(stepLocalMatch());
    leaveLocalMatch();
    buildLocalMatch();
    step();
    EXPECT_EQ(localSession.opponent, OpponentHard);
    EXPECT_EQ(textureKey(localMatch.opponentButton), "Opponent: Computer (Hard)");
}

TEST_F(ComputerMatchTest, AChangeStartsAFreshBoardAndKeepsTheScore) {
    const uint32_t red0 = localSession.redWins, blue0 = localSession.blueWins;
    playAll("0101010");
    expectEnded(MatchWon, "Red Wins! (Click to replay.)", red0 + 1, blue0);

    // Over the result: the button lies in front of it and takes the click.
    pushClickOnBox(localMatch.opponentButton);
    step();
    EXPECT_EQ(localSession.opponent, OpponentEasy);
    EXPECT_FALSE(localMatch.resultBox->visible);
    EXPECT_EQ(localMatch.outcome, MatchPlaying);
    EXPECT_EQ(boardText(localMatch.board), Empty);
    EXPECT_EQ(boardView.coins.count, 0u);
    EXPECT_FALSE(localMatch.blueToMove);
    for (Box* arrow : boardView.columnArrows) EXPECT_TRUE(arrow->visible);
    expectArrowsShowCoin(false);
    EXPECT_EQ(localSession.redWins, red0 + 1);
    EXPECT_EQ(localSession.blueWins, blue0);
    EXPECT_EQ(textureKey(localMatch.scoreBox), scoreText());

    // While the computer thinks: its move is dropped and never lands.
    pushClickOnBox(boardView.columnArrows[3]);
    step();
    expectTheComputersTurn();
    pushClickOnBox(localMatch.opponentButton);
    step();
    EXPECT_EQ(localSession.opponent, OpponentMedium);
    EXPECT_FALSE(localMatch.computerThinking);
    EXPECT_TRUE(playerMayMove());
    expectArrowsShowCoin(false);
    framesFor(ComputerPause + std::chrono::milliseconds(200));
    EXPECT_EQ(boardText(localMatch.board), Empty);
    EXPECT_EQ(boardView.coins.count, 0u);
    waitForThinkersToEnd();
}

TEST_F(ComputerMatchTest, TheComputerAnswersWithALegalBlueMoveAfterThePause) {
    for (Opponent level : {OpponentEasy, OpponentMedium, OpponentHard, OpponentPerfect}) {
        SCOPED_TRACE(OpponentLabels[level]);
        ASSERT_NO_FATAL_FAILURE(chooseOpponent(level));
        ASSERT_EQ(boardText(localMatch.board), Empty);
        for (const char* red : {"3", "3", "2"}) {
            const std::string before = boardText(localMatch.board);
            const auto clicked = std::chrono::steady_clock::now();
            pushClickOnBox(boardView.columnArrows[*red - '0']);
            step();
            const std::string withRed = boardText(localMatch.board);
            EXPECT_EQ(count(withRed, 'R'), count(before, 'R') + 1);
            EXPECT_EQ(count(withRed, 'B'), count(before, 'B'));
            expectTheComputersTurn();

            // Clicks are refused while the computer has the turn.
            untilLanded();
            for (int c = 0; c < BoardColumns; c++) pushClickOnBox(boardView.columnArrows[c]);
            step();
            EXPECT_EQ(count(boardText(localMatch.board), 'R'), count(withRed, 'R'));

            untilComputerPlayed();
            EXPECT_GE(std::chrono::steady_clock::now() - clicked, ComputerPause);
            const std::string after = boardText(localMatch.board);
            EXPECT_EQ(count(after, 'B'), count(withRed, 'B') + 1);
            EXPECT_EQ(count(after, 'R'), count(withRed, 'R'));
            // The coins already played stay where they were.
            for (size_t i = 0; i < after.size(); i++)
                if (withRed[i] != '.') {
                    EXPECT_EQ(after[i], withRed[i]);
                }
            expectCoinsRest(localMatch.board);
            EXPECT_EQ(boardView.coins.count, static_cast<uint64_t>(count(after, 'R') + count(after, 'B')));
            ASSERT_EQ(localMatch.outcome, MatchPlaying);
            EXPECT_FALSE(localMatch.blueToMove);
            EXPECT_TRUE(playerMayMove());
            expectArrowsShowCoin(false);
        }
    }
}

TEST_F(ComputerMatchTest, AComputerWinCountsForBlueAndAClickReplaysWithRed) {
    const uint32_t red0 = localSession.redWins, blue0 = localSession.blueWins;
    ASSERT_NO_FATAL_FAILURE(chooseOpponent(OpponentPerfect));
    // Red plays the leftmost column that has room, and loses.
    for (int moves = 0; localMatch.outcome == MatchPlaying; moves++) {
        ASSERT_LT(moves, 21) << "red never lost: " << boardText(localMatch.board);
        int column = 0;
        while (!boardView.columnArrows[column]->visible) column++;
        ASSERT_NO_FATAL_FAILURE(play(column));
        ASSERT_NE(localMatch.outcome, MatchWon) << "red won: " << boardText(localMatch.board);
        ASSERT_NO_FATAL_FAILURE(untilComputerPlayed());
    }
    expectEnded(MatchWon, "Blue Wins! (Click to replay.)", red0, blue0 + 1);
    EXPECT_TRUE(localMatch.blueToMove);
    EXPECT_FALSE(playerMayMove());

    pushClick(0.5, 0.5);
    step();
    EXPECT_EQ(boardText(localMatch.board), Empty);
    EXPECT_EQ(localMatch.outcome, MatchPlaying);
    EXPECT_FALSE(localMatch.blueToMove);
    EXPECT_TRUE(playerMayMove());
    play(6);
    EXPECT_EQ(boardText(localMatch.board), "......R/......./......./......./......./.......");
    ASSERT_NO_FATAL_FAILURE(untilComputerPlayed());
    EXPECT_EQ(count(boardText(localMatch.board), 'B'), 1);
}

TEST_F(ComputerMatchTest, LeavingOrQuittingMidThoughtDropsTheThinkingAndItsThreadEnds) {
    for (bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "back");
        ASSERT_NO_FATAL_FAILURE(chooseOpponent(OpponentPerfect));
        // The click starts the thinking, and the way out comes in the same
        // frame, while the thread has barely started.
        pushClickOnBox(boardView.columnArrows[2]);
        if (quit) {
            pushQuit();
        } else {
            pushClickOnBox(localMatch.backButton);
        }
        if (quit) step();
        EXPECT_FALSE(stepLocalMatch());
        EXPECT_TRUE(localMatch.computerThinking);
        leaveLocalMatch();
        EXPECT_EQ(localMatch.thinker, nullptr);
        EXPECT_FALSE(localMatch.computerThinking);
        waitForThinkersToEnd();
        qnCancelQuit();
        buildLocalMatch();
        step();
        EXPECT_EQ(boardText(localMatch.board), Empty);
        EXPECT_EQ(boardView.coins.count, 0u);
    }
}

TEST_F(ComputerMatchTest, UndoTakesBackThePlayersMoveAndTheComputersReplyOrItsThinking) {
    ASSERT_NO_FATAL_FAILURE(chooseOpponent(OpponentEasy));
    // While the computer still thinks, the player's move goes back and the
    // reply it was thinking about never comes.
    pushClickOnBox(boardView.columnArrows[3]);
    step();
    untilLanded();
    ASSERT_TRUE(localMatch.computerThinking);
    undoLocalMove();
    EXPECT_EQ(boardText(localMatch.board), Empty);
    EXPECT_FALSE(localMatch.computerThinking);
    EXPECT_TRUE(playerMayMove());
    expectArrowsShowCoin(false);
    framesFor(2 * ComputerPause);
    EXPECT_EQ(boardText(localMatch.board), Empty) << "the dropped reply was played";

    // Once it has replied, its reply and the player's move go back together,
    // and it answers the next move as before.
    pushClickOnBox(boardView.columnArrows[2]);
    step();
    ASSERT_NO_FATAL_FAILURE(untilComputerPlayed());
    ASSERT_EQ(count(boardText(localMatch.board), 'B'), 1);
    undoLocalMove();
    EXPECT_EQ(boardText(localMatch.board), Empty);
    EXPECT_EQ(boardView.coins.count, 0u);
    EXPECT_FALSE(localMatch.blueToMove);
    EXPECT_TRUE(playerMayMove());
    pushClickOnBox(boardView.columnArrows[4]);
    step();
    ASSERT_NO_FATAL_FAILURE(untilComputerPlayed());
    EXPECT_EQ(count(boardText(localMatch.board), 'R'), 1);
    EXPECT_EQ(count(boardText(localMatch.board), 'B'), 1);
}

}  // namespace
