// The local match through real frames: clicks are real SDL events routed by
// the frame step to the screen's own callbacks.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ai/thinker.h"
#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "game/board/board_view.h"
#include "game/local/local_match_internal.h"
#include "tests/game/board/winning_lines.h"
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

const std::string NoMarks = Empty;

class WinningLineTest : public LocalMatchTest, public testing::WithParamInterface<WinningLine> {};

TEST_P(WinningLineTest, TheLinesOfTheLastCoinAreMarkedOnceItLandsUntilTheReplay) {
    const WinningLine& w = GetParam();
    const uint64_t boxes = qnBoxes.count;
    const std::string moves = w.moves;
    playAll(moves.substr(0, moves.size() - 1).c_str());
    EXPECT_EQ(marksShown(), NoMarks);
    pushClickOnBox(boardView.columnArrows[moves.back() - '0']);
    step();
    ASSERT_EQ(localMatch.outcome, MatchWon);
    // The coin that won still falls (unless a slow frame landed it at
    // once): its line waits for it.
    if (boardView.fallingCoin) {
        EXPECT_EQ(marksShown(), NoMarks);
    }
    untilLanded();
    EXPECT_EQ(marksShown(), w.marked);
    EXPECT_EQ(textureKey(localMatch.resultBox),
              w.blueWins ? "Blue Wins! (Click to replay.)" : "Red Wins! (Click to replay.)");

    // The result's click replays as before, and the marks go with the coins.
    pushClick(0.5, 0.5);
    step();
    EXPECT_EQ(boardText(localMatch.board), Empty);
    EXPECT_EQ(marksShown(), NoMarks);
    EXPECT_EQ(qnBoxes.count, boxes);
}

INSTANTIATE_TEST_SUITE_P(Wins, WinningLineTest, testing::ValuesIn(WinningLines),
                         [](const testing::TestParamInfo<WinningLine>& i) { return std::string(i.param.name); });

TEST_F(LocalMatchTest, TheMarksGoWhenTheWinIsTakenBackOrTheBoardIsLeft) {
    const std::string column = "X....../X....../X....../X....../......./.......";
    // Taken back: the marks go with the coin, and come again with a win.
    playAll("0101010");
    ASSERT_EQ(marksShown(), column);
    undoLocalMove();
    EXPECT_EQ(boardText(localMatch.board), "RB...../RB...../RB...../......./......./.......");
    EXPECT_EQ(marksShown(), NoMarks);
    play(0);
    EXPECT_EQ(marksShown(), column);

    // Left: none is there on coming back.
    leave();
    EXPECT_EQ(marksShown(), NoMarks);
    comeBack();
    EXPECT_EQ(marksShown(), NoMarks);

    // A new opponent: a fresh board, no marks.
    playAll("0101010");
    ASSERT_EQ(marksShown(), column);
    pushClickOnBox(localMatch.opponentButton);
    step();
    EXPECT_EQ(boardText(localMatch.board), Empty);
    EXPECT_EQ(marksShown(), NoMarks);
}

// Against the computer: the same screen, with its opponent chosen by real
// clicks on its button, and the computer's moves made on its own thread.
class ComputerMatchTest : public LocalMatchTest {
protected:
    // A button at (x, y) in front of the result, of other's size and look.
    static void expectButtonLike(const Box* button, const Box* other, double x, double y) {
        EXPECT_EQ(button->x, x);
        EXPECT_EQ(button->y, y);
        EXPECT_EQ(button->w, other->w);
        EXPECT_EQ(button->h, other->h);
        EXPECT_EQ(button->z, 28);
        EXPECT_EQ(button->hoverable, other->hoverable);
        EXPECT_EQ(button->borderColour, other->borderColour);
        EXPECT_EQ(button->hoverFillColour, other->hoverFillColour);
        EXPECT_EQ(button->hoverBorderColour, other->hoverBorderColour);
    }

    // Clicks on button once for each step of cycle: each time the choice it
    // makes and its label are the step's.
    template <class Choice, size_t N>
    void expectClicksCycle(Box* button, const Choice& choice, const std::pair<Choice, const char*> (&cycle)[N]) {
        for (const auto& [value, label] : cycle) {
            pushClickOnBox(button);
            step();
            EXPECT_EQ(choice, value);
            EXPECT_EQ(textureKey(button), label);
        }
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

    // An empty board with every arrow offering red's coin to the person,
    // and the score as given.
    void expectAFreshBoardForRed(uint32_t red, uint32_t blue) {
        EXPECT_FALSE(localMatch.resultBox->visible);
        EXPECT_EQ(localMatch.outcome, MatchPlaying);
        EXPECT_EQ(boardText(localMatch.board), Empty);
        EXPECT_EQ(boardView.coins.count, 0u);
        EXPECT_EQ(marksShown(), Empty);
        EXPECT_FALSE(localMatch.blueToMove);
        EXPECT_TRUE(playerMayMove());
        for (Box* arrow : boardView.columnArrows) EXPECT_TRUE(arrow->visible);
        expectArrowsShowCoin(false);
        EXPECT_EQ(localSession.redWins, red);
        EXPECT_EQ(localSession.blueWins, blue);
        EXPECT_EQ(textureKey(localMatch.scoreBox), scoreText());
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
    ASSERT_NE(button, nullptr);
    expectButtonLike(button, localMatch.backButton, 0.76, localMatch.backButton->y);
    EXPECT_EQ(button->hoverTexture, nullptr);
    EXPECT_EQ(textureKey(button), "Opponent: Friend");

    const std::pair<Opponent, const char*> cycle[] = {
        {OpponentEasy, "Opponent: Computer (Easy)"},
        {OpponentMedium, "Opponent: Computer (Medium)"},
        {OpponentHard, "Opponent: Computer (Hard)"},
        {OpponentPerfect, "Opponent: Computer (Perfect)"},
        {OpponentFriend, "Opponent: Friend"},
        {OpponentEasy, "Opponent: Computer (Easy)"},
        {OpponentMedium, "Opponent: Computer (Medium)"},
        {OpponentHard, "Opponent: Computer (Hard)"},
    };
    expectClicksCycle(localMatch.opponentButton, localSession.opponent, cycle);

    // The choice is kept for the run of the program, like the score.
    leave();
    comeBack();
    EXPECT_EQ(localSession.opponent, OpponentHard);
    EXPECT_EQ(textureKey(localMatch.opponentButton), "Opponent: Computer (Hard)");
}

TEST_F(ComputerMatchTest, TheColourButtonStandsAboveTheOpponentButtonOnlyAgainstTheComputer) {
    const Box* button = localMatch.colourButton;
    ASSERT_NE(button, nullptr);
    expectButtonLike(button, localMatch.opponentButton, 0.76, 0.88);
    EXPECT_EQ(textureKey(button), "You Play: Red (First)");

    // Against a friend it is hidden, and a click where it would be does
    // nothing.
    EXPECT_FALSE(button->visible);
    pushClick(0.875, 0.905);
    step();
    EXPECT_EQ(localSession.colour, PersonRed);
    EXPECT_EQ(boardText(localMatch.board), Empty);

    // Shown against every level of the computer, hidden for the friend again.
    for (Opponent o : {OpponentEasy, OpponentMedium, OpponentHard, OpponentPerfect, OpponentFriend}) {
        ASSERT_NO_FATAL_FAILURE(chooseOpponent(o));
        EXPECT_EQ(button->visible, o != OpponentFriend) << OpponentLabels[o];
    }

    // Each click the other colour.
    ASSERT_NO_FATAL_FAILURE(chooseOpponent(OpponentEasy));
    const std::pair<PersonColour, const char*> cycle[] = {
        {PersonBlue, "You Play: Blue (Second)"},
        {PersonRed, "You Play: Red (First)"},
        {PersonBlue, "You Play: Blue (Second)"},
    };
    expectClicksCycle(localMatch.colourButton, localSession.colour, cycle);

    // The choice is kept for the run of the program, like the opponent.
    leave();
    comeBack();
    EXPECT_EQ(localSession.colour, PersonBlue);
    EXPECT_EQ(textureKey(localMatch.colourButton), "You Play: Blue (Second)");
    EXPECT_TRUE(localMatch.colourButton->visible);

    // With the friend again the choice hides and the match is played
    // between two people: red first, and no computer.
    ASSERT_NO_FATAL_FAILURE(chooseOpponent(OpponentFriend));
    EXPECT_FALSE(localMatch.colourButton->visible);
    EXPECT_EQ(localSession.colour, PersonBlue);
    EXPECT_EQ(localMatch.computerPlays, CellEmpty);
    EXPECT_FALSE(localMatch.computerThinking);
    EXPECT_TRUE(playerMayMove());
    expectArrowsShowCoin(false);
    framesFor(ComputerPause + std::chrono::milliseconds(200));
    EXPECT_EQ(boardText(localMatch.board), Empty);
    playAll("34");
    EXPECT_EQ(boardText(localMatch.board), "...RB../......./......./......./......./.......");
}

TEST_F(ComputerMatchTest, AColourChangeStartsAFreshBoardAndKeepsTheScore) {
    const uint32_t red0 = localSession.redWins, blue0 = localSession.blueWins;
    ASSERT_NO_FATAL_FAILURE(chooseOpponent(OpponentEasy));
    ASSERT_NO_FATAL_FAILURE(chooseColour(PersonBlue));
    // The computer opens in column 0 and wins down it; the person plays 1.
    for (int i = 0; i < 3; i++) {
        ASSERT_NO_FATAL_FAILURE(computerDrops(0));
        ASSERT_NO_FATAL_FAILURE(play(1));
    }
    ASSERT_NO_FATAL_FAILURE(computerDrops(0));
    expectEnded(MatchWon, "Red Wins! (Click to replay.)", red0 + 1, blue0);
    EXPECT_EQ(marksShown(), "X....../X....../X....../X....../......./.......");
    EXPECT_FALSE(playerMayMove());

    // Over the result: the button lies in front of it and takes the click.
    pushClickOnBox(localMatch.colourButton);
    step();
    EXPECT_EQ(localSession.colour, PersonRed);
    expectAFreshBoardForRed(red0 + 1, blue0);

    // While the computer thinks about its blue reply: the reply is dropped
    // and never lands; the computer opens the fresh board as red instead.
    pushClickOnBox(boardView.columnArrows[3]);
    step();
    expectTheComputersTurn();
    pushClickOnBox(localMatch.colourButton);
    step();
    EXPECT_EQ(localSession.colour, PersonBlue);
    EXPECT_EQ(boardText(localMatch.board), Empty);
    ASSERT_NO_FATAL_FAILURE(untilComputerPlayed());
    EXPECT_EQ(count(boardText(localMatch.board), 'R'), 1);
    EXPECT_EQ(count(boardText(localMatch.board), 'B'), 0);
    EXPECT_EQ(localSession.redWins, red0 + 1);
}

// The computer plays red: on every fresh board it thinks, and its first
// coin falls after its pause while the person's clicks are refused.
TEST_F(ComputerMatchTest, AsRedTheComputerOpensEveryFreshBoardAfterItsPause) {
    ASSERT_NO_FATAL_FAILURE(chooseOpponent(OpponentEasy));
    EXPECT_FALSE(localMatch.computerThinking) << "the person plays red";
    const auto expectTheComputerOpens = [&](std::chrono::steady_clock::time_point since) {
        EXPECT_EQ(boardText(localMatch.board), Empty);
        EXPECT_EQ(localMatch.computerPlays, CellRed);
        expectTheComputersTurn();
        for (int c = 0; c < BoardColumns; c++) pushClickOnBox(boardView.columnArrows[c]);
        step();
        EXPECT_EQ(count(boardText(localMatch.board), 'B'), 0) << "a click dropped a coin on red's turn";
        ASSERT_NO_FATAL_FAILURE(untilComputerPlayed());
        EXPECT_GE(std::chrono::steady_clock::now() - since, ComputerPause);
        const std::string board = boardText(localMatch.board);
        EXPECT_EQ(count(board, 'R'), 1) << board;
        EXPECT_EQ(count(board, 'B'), 0) << board;
        EXPECT_EQ(count(board.substr(0, BoardColumns), 'R'), 1) << board;
        EXPECT_TRUE(localMatch.blueToMove);
        EXPECT_TRUE(playerMayMove());
        expectArrowsShowCoin(true);
    };

    {
        SCOPED_TRACE("a change of colour");
        const auto since = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(chooseColour(PersonBlue));
        ASSERT_NO_FATAL_FAILURE(expectTheComputerOpens(since));
    }
    {
        SCOPED_TRACE("a change of opponent");
        const auto since = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(chooseOpponent(OpponentMedium));
        ASSERT_NO_FATAL_FAILURE(expectTheComputerOpens(since));
    }
    {
        SCOPED_TRACE("a replay");
        // Blue wins down column 6 while the computer plays 0, 1 and 0, which
        // make no four with its opening wherever that lies.
        for (int column : {0, 1, 0}) {
            ASSERT_NO_FATAL_FAILURE(play(6));
            ASSERT_NO_FATAL_FAILURE(computerDrops(column));
        }
        ASSERT_NO_FATAL_FAILURE(play(6));
        ASSERT_EQ(localMatch.outcome, MatchWon);
        EXPECT_EQ(textureKey(localMatch.resultBox), "Blue Wins! (Click to replay.)");
        const auto since = std::chrono::steady_clock::now();
        pushClick(0.5, 0.5);
        step();
        ASSERT_NO_FATAL_FAILURE(expectTheComputerOpens(since));
    }
    {
        SCOPED_TRACE("coming back to the screen");
        leave();
        const auto since = std::chrono::steady_clock::now();
        comeBack();
        ASSERT_NO_FATAL_FAILURE(expectTheComputerOpens(since));
    }
}

TEST_F(ComputerMatchTest, AChangeStartsAFreshBoardAndKeepsTheScore) {
    const uint32_t red0 = localSession.redWins, blue0 = localSession.blueWins;
    playAll("0101010");
    expectEnded(MatchWon, "Red Wins! (Click to replay.)", red0 + 1, blue0);

    // Over the result: the button lies in front of it and takes the click.
    pushClickOnBox(localMatch.opponentButton);
    step();
    EXPECT_EQ(localSession.opponent, OpponentEasy);
    expectAFreshBoardForRed(red0 + 1, blue0);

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
