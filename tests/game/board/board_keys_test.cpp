// Playing the local match from the keyboard, through real frames: the keys
// are real SDL key events routed by the frame step to the binds and the
// fixed keys, the pointer is the real X pointer. Then Undo and Hint.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/addons/opts/opts.h"
#include "engine/core/keybind.h"
#include "engine/ui/typing_box.h"
#include "game/board/board_keys.h"
#include "tests/game/local/local_match_fixture.h"

namespace {

class BoardKeysTest : public KeyedMatchTest {
protected:
    // A key that drops a coin, then the coin's whole fall.
    void dropWith(SDL_Keycode symbol) {
        const uint64_t coins = boardView.coins.count;
        ASSERT_NO_FATAL_FAILURE(key(symbol));
        ASSERT_EQ(boardView.coins.count, coins + 1) << "no coin dropped";
        ASSERT_NO_FATAL_FAILURE(untilLanded());
    }

    // What each arrow shows without the pointer on it: 'R' or 'B' for the
    // coin of a selected or hinted column, '.' the arrow, ' ' nothing.
    static std::string marked() {
        std::string s;
        for (const Box* arrow : boardView.columnArrows)
            s += !arrow->visible ? ' ' : arrow->texture == coin(true) ? 'B' : arrow->texture == coin(false) ? 'R' : '.';
        return s;
    }
};

TEST_F(BoardKeysTest, KeysAlonePlayAMatchToAWinAndReturnReplays) {
    const uint32_t red0 = localSession.redWins;
    // Hidden until a key moves it, then shown with the mover's coin.
    EXPECT_EQ(marked(), ".......");
    EXPECT_EQ(boardKeys.selected, CentreColumn);
    key(SDLK_LEFT);
    EXPECT_EQ(marked(), "..R....");
    key(SDLK_LEFT);
    key(SDLK_LEFT);
    EXPECT_EQ(marked(), "R......");

    // Red drops with "Drop Coin", Return and Space; blue with a digit and
    // with Space after "Column Right".
    dropWith(SDLK_DOWN);
    EXPECT_EQ(marked(), "B......");
    dropWith(SDLK_2);
    EXPECT_EQ(marked(), ".R.....");
    key(SDLK_LEFT);
    dropWith(SDLK_RETURN);
    key(SDLK_RIGHT);
    dropWith(SDLK_SPACE);
    key(SDLK_LEFT);
    dropWith(SDLK_SPACE);
    dropWith(SDLK_2);
    key(SDLK_LEFT);
    dropWith(SDLK_DOWN);
    expectEnded(MatchWon, "Red Wins! (Click to replay.)", red0 + 1, localSession.blueWins);
    const std::string won = "RB...../RB...../RB...../R....../......./.......";
    EXPECT_EQ(boardText(localMatch.board), won);

    // Over the result only Return and Space act: they replay.
    for (SDL_Keycode k : {SDLK_DOWN, SDLK_5, SDLK_LEFT, SDLK_KP_3}) key(k);
    EXPECT_EQ(boardText(localMatch.board), won);
    EXPECT_TRUE(localMatch.resultBox->visible);
    key(SDLK_RETURN);
    EXPECT_FALSE(localMatch.resultBox->visible);
    EXPECT_EQ(boardText(localMatch.board), Empty);
    // A fresh board starts at the centre column.
    EXPECT_EQ(boardKeys.selected, CentreColumn);
    EXPECT_EQ(marked(), "...R...");
    dropWith(SDLK_DOWN);
    EXPECT_EQ(boardText(localMatch.board), "...R.../......./......./......./......./.......");
}

TEST_F(BoardKeysTest, TheSelectionMovesOneColumnAndStopsAtTheEdges) {
    struct Step {
        SDL_Keycode key;
        int count;
        int selected;
    };
    const Step steps[] = {{SDLK_RIGHT, 1, 4}, {SDLK_RIGHT, 2, 6}, {SDLK_RIGHT, 3, 6},
                          {SDLK_LEFT, 1, 5},  {SDLK_LEFT, 9, 0},  {SDLK_RIGHT, 1, 1}};
    for (const Step& s : steps) {
        for (int i = 0; i < s.count; i++) key(s.key);
        EXPECT_EQ(boardKeys.selected, s.selected);
        std::string expected(BoardColumns, '.');
        expected[static_cast<size_t>(s.selected)] = 'R';
        EXPECT_EQ(marked(), expected);
    }
    // Moving the selection drops nothing.
    EXPECT_EQ(boardView.coins.count, 0u);
}

TEST_F(BoardKeysTest, DigitsDropStraightIntoTheirColumns) {
    const struct {
        SDL_Keycode key;
        int column;
    } digits[] = {{SDLK_1, 0}, {SDLK_2, 1}, {SDLK_3, 2},    {SDLK_4, 3},   {SDLK_5, 4},
                  {SDLK_6, 5}, {SDLK_7, 6}, {SDLK_KP_1, 0}, {SDLK_KP_7, 6}};
    for (const auto& d : digits) {
        const uint64_t before = boardView.coins.count;
        dropWith(d.key);
        EXPECT_EQ(boardView.coins.count, before + 1);
        EXPECT_EQ(boardKeys.selected, d.column);
    }
    EXPECT_EQ(boardText(localMatch.board), "RBRBRBR/B.....R/......./......./......./.......");
    // 8, 9 and 0 are no columns.
    for (SDL_Keycode k : {SDLK_8, SDLK_9, SDLK_0}) key(k);
    EXPECT_EQ(boardView.coins.count, 9u);
}

TEST_F(BoardKeysTest, KeysDoNothingWhereAClickWouldDoNothing) {
    // A coin falling: the second drop of the same frame is ignored.
    pushKeyStroke(SDLK_DOWN);
    pushKeyStroke(SDLK_5);
    step();
    untilLanded();
    EXPECT_EQ(boardText(localMatch.board), "...R.../......./......./......./......./.......");

    // A full column: its arrow is gone, and its digit does nothing.
    for (int i = 0; i < 6; i++) dropWith(SDLK_1);
    EXPECT_FALSE(boardView.columnArrows[0]->visible);
    ASSERT_EQ(boardText(localMatch.board), "B..R.../R....../B....../R....../B....../R......");
    key(SDLK_1);
    key(SDLK_KP_1);
    EXPECT_EQ(boardView.fallingCoin, nullptr);
    EXPECT_EQ(boardView.coins.count, 7u);

    // The pause menu covers the board: no key reaches it.
    optInit(0xff4f4f4fu, 0xff2f2f2fu, 0xffffffffu, 0xbfff7f3fu);
    optOpenMenu();
    step();
    for (SDL_Keycode k : {SDLK_DOWN, SDLK_RETURN, SDLK_SPACE, SDLK_5, SDLK_LEFT, SDLK_BACKSPACE}) key(k);
    EXPECT_EQ(boardView.coins.count, 7u);
    EXPECT_EQ(boardKeys.selected, 0);
    optCloseMenu();
    step();
    dropWith(SDLK_5);
    EXPECT_EQ(boardView.coins.count, 8u);
    optQuit();
}

TEST_F(BoardKeysTest, KeysTypedIntoATypingBoxNeverReachTheBoard) {
    Box* field = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(field, 0.3, 0.92, 0.4, 0.05, 20);
    TypingBox* typing = qnCreateTypingBox(field, true);
    for (SDL_Keycode k : {SDLK_LEFT, SDLK_RIGHT, SDLK_DOWN, SDLK_5, SDLK_KP_2, SDLK_SPACE, SDLK_h, SDLK_BACKSPACE}) {
        pushKeyStroke(k);
        if (k == SDLK_5) pushText("5");
    }
    step();
    EXPECT_EQ(boardView.coins.count, 0u);
    EXPECT_EQ(boardKeys.selected, CentreColumn);
    EXPECT_EQ(marked(), ".......");
    // Return commits the text and ends the typing; it drops nothing.
    key(SDLK_RETURN);
    EXPECT_EQ(qnActiveTypingBox, nullptr);
    EXPECT_EQ(boardView.coins.count, 0u);
    qnDestroyTypingBox(typing);
    // Once the typing has ended, the keys play again.
    dropWith(SDLK_DOWN);
    EXPECT_EQ(boardView.coins.count, 1u);
}

TEST_F(BoardKeysTest, ThePointerChoosesTheColumnAndTakesTheArrowsBackFromTheKeys) {
    double x = 0, y = 0;
    boxCentre(boardView.columnArrows[5], &x, &y);
    ASSERT_TRUE(movePointer(x, y));
    step();
    // The arrow under the pointer shows the coin by its own hover look.
    EXPECT_EQ(boardKeys.selected, 5);
    EXPECT_EQ(marked(), ".......");
    dropWith(SDLK_DOWN);
    EXPECT_EQ(boardText(localMatch.board), ".....R./......./......./......./......./.......");

    // A key takes the selection over: the hover no longer shows anywhere.
    key(SDLK_LEFT);
    EXPECT_EQ(marked(), "....B..");
    for (const Box* arrow : boardView.columnArrows) EXPECT_FALSE(arrow->hoverable);

    // Moving the pointer hands the arrows back to it.
    ASSERT_TRUE(movePointer(0.6, 0.97));
    step();
    EXPECT_EQ(marked(), ".......");
    for (const Box* arrow : boardView.columnArrows) EXPECT_TRUE(arrow->hoverable);
    EXPECT_EQ(boardKeys.selected, 4);
    dropWith(SDLK_DOWN);
    EXPECT_EQ(boardText(localMatch.board), "....BR./......./......./......./......./.......");
}

TEST_F(BoardKeysTest, AReboundKeyPlaysAndAFixedKeyYieldsToABind) {
    KeyBind* drop = boardKeys.binds[BindDropCoin];
    KeyBind* hint = boardKeys.binds[BindHint];
    const InputKey dropKey = drop->key, hintKey = hint->key;
    drop->key = qnKeyboardInput(SDLK_x);
    dropWith(SDLK_x);
    // Down belongs to nothing now.
    key(SDLK_DOWN);
    EXPECT_EQ(boardView.coins.count, 1u);

    // Return held by "Hint" is the hint's, no drop any more.
    hint->key = qnKeyboardInput(SDLK_RETURN);
    key(SDLK_RETURN);
    EXPECT_EQ(boardView.coins.count, 1u);
    drop->key = dropKey;
    hint->key = hintKey;
    dropWith(SDLK_RETURN);
    EXPECT_EQ(boardView.coins.count, 2u);
}

TEST_F(BoardKeysTest, ControlWithABoundCOrVIsTheClipboardsAndDropsNothing) {
    KeyBind* drop = boardKeys.binds[BindDropCoin];
    const InputKey dropKey = drop->key;
    dropWith(SDLK_DOWN);
    for (const SDL_Keycode bound : {SDLK_c, SDLK_v}) {
        SCOPED_TRACE(bound == SDLK_c ? "C" : "V");
        drop->key = qnKeyboardInput(bound);
        ASSERT_TRUE(SDL_SetClipboardText("4") == 0);
        const std::string board = boardText(localMatch.board);
        pushKeyStroke(bound, KMOD_LCTRL);
        step();
        EXPECT_EQ(boardView.coins.count, 1u) << "the chord dropped a coin";
        EXPECT_EQ(boardText(localMatch.board), board);
        // Alone, the key is the bind's.
        dropWith(bound);
        EXPECT_EQ(boardView.coins.count, 2u);
        undoLocalMove();
    }
    // The copy itself happened: the clipboard holds the position.
    drop->key = qnKeyboardInput(SDLK_c);
    pushKeyStroke(SDLK_c, KMOD_LCTRL);
    step();
    char* text = SDL_GetClipboardText();
    EXPECT_STREQ(text, "4");
    SDL_free(text);
    drop->key = dropKey;
}

// Undo, from the moves played (by clicks) to what the screen shows after it.
struct UndoCase {
    const char* name;
    const char* moves;  // columns, red first
    Cell computer;      // the computer's colour, set by hand; CellEmpty: two people
    int presses;        // of "Undo Move"
    const char* board;  // after them
    bool blueToMove;
    int redWins, blueWins;  // change of the score from before the moves
};

const UndoCase UndoCases[] = {
    {"EmptyBoard", "", CellEmpty, 1, "......./......./......./......./......./.......", false, 0, 0},
    {"OneMove", "34", CellEmpty, 1, "...R.../......./......./......./......./.......", true, 0, 0},
    {"TwoMoves", "34", CellEmpty, 2, "......./......./......./......./......./.......", false, 0, 0},
    {"MoreThanMade", "34", CellEmpty, 3, "......./......./......./......./......./.......", false, 0, 0},
    {"RedsWin", "0101010", CellEmpty, 1, "RB...../RB...../RB...../......./......./.......", false, 0, 0},
    {"PastRedsWin", "0101010", CellEmpty, 2, "RB...../RB...../R....../......./......./.......", true, 0, 0},
    {"ComputerToReply", "3", CellBlue, 1, "......./......./......./......./......./.......", false, 0, 0},
    {"ComputersReply", "3412", CellBlue, 1, "...RB../......./......./......./......./.......", false, 0, 0},
    {"ComputersWin", "01010121", CellBlue, 1, "RB...../RB...../RB...../......./......./.......", false, 0, 0},
    {"ComputerOpened", "3", CellRed, 1, "...R.../......./......./......./......./.......", true, 0, 0},
};

class UndoTest : public BoardKeysTest, public testing::WithParamInterface<UndoCase> {};

TEST_P(UndoTest, TakesBackToAPersonsTurn) {
    const UndoCase& c = GetParam();
    const uint32_t red0 = localSession.redWins, blue0 = localSession.blueWins;
    localMatch.computerPlays = c.computer;
    playAll(c.moves);
    for (int i = 0; i < c.presses; i++) key(SDLK_BACKSPACE);
    EXPECT_EQ(boardText(localMatch.board), c.board);
    EXPECT_EQ(localMatch.blueToMove, c.blueToMove);
    EXPECT_EQ(localMatch.outcome, MatchPlaying);
    EXPECT_FALSE(localMatch.resultBox->visible);
    EXPECT_EQ(localSession.redWins, red0 + c.redWins);
    EXPECT_EQ(localSession.blueWins, blue0 + c.blueWins);
    EXPECT_EQ(textureKey(localMatch.scoreBox), scoreText());
    // One coin box per move left, every arrow back, showing the mover's coin.
    int cells = 0;
    for (Cell cell : localMatch.board->cells) cells += cell != CellEmpty;
    EXPECT_EQ(boardView.coins.count, static_cast<uint64_t>(cells));
    for (const Box* arrow : boardView.columnArrows) EXPECT_TRUE(arrow->visible);
    expectArrowsShowCoin(c.blueToMove);
    // And the match goes on from there.
    const uint64_t coins = boardView.coins.count;
    play(6);
    EXPECT_EQ(boardView.coins.count, coins + 1);
}

INSTANTIATE_TEST_SUITE_P(Sequences, UndoTest, testing::ValuesIn(UndoCases),
                         [](const testing::TestParamInfo<UndoCase>& i) { return std::string(i.param.name); });

TEST_F(BoardKeysTest, UndoBringsADrawBackIntoPlayAndWaitsForAFallingCoin) {
    playAll("43601455115016015510463266046520424222333");
    play(3);
    ASSERT_EQ(localMatch.outcome, MatchDrawn);
    key(SDLK_BACKSPACE);
    EXPECT_EQ(localMatch.outcome, MatchPlaying);
    EXPECT_FALSE(localMatch.resultBox->visible);
    EXPECT_TRUE(boardView.columnArrows[3]->visible);
    EXPECT_TRUE(localMatch.blueToMove);
    EXPECT_EQ(boardView.coins.count, 41u);

    // Undo while the coin falls changes nothing.
    pushClickOnBox(boardView.columnArrows[3]);
    pushKeyStroke(SDLK_BACKSPACE);
    step();
    untilLanded();
    EXPECT_EQ(localMatch.outcome, MatchDrawn);
    EXPECT_EQ(boardView.coins.count, 42u);
}

// Hints on positions where the side to move has one winning column.
struct HintCase {
    const char* moves;
    int column;
};

class HintTest : public BoardKeysTest, public testing::WithParamInterface<HintCase> {
protected:
    // Frames until the hint marks a column, or 20 s pass.
    std::string untilMarked() {
        const uint64_t start = SDL_GetTicks64();
        while (marked() == "......." && SDL_GetTicks64() - start < 20000) step();
        return marked();
    }
};

TEST_P(HintTest, MarksTheWinningColumnForAboutTwoSeconds) {
    const HintCase& c = GetParam();
    playAll(c.moves);
    key(SDLK_h);
    std::string expected(BoardColumns, '.');
    expected[static_cast<size_t>(c.column)] = localMatch.blueToMove ? 'B' : 'R';
    ASSERT_EQ(untilMarked(), expected);
    // The mark lasts its two seconds of frames, counted from the frame that
    // first drew it, then goes.
    double shown = qnFrameTime();
    const uint64_t start = SDL_GetTicks64();
    while (marked() == expected && SDL_GetTicks64() - start < 20000) {
        step();
        shown += qnFrameTime();
    }
    EXPECT_EQ(marked(), ".......");
    EXPECT_GE(shown, HintSeconds - 0.001);
    EXPECT_LT(shown, HintSeconds + 1.0);
}

INSTANTIATE_TEST_SUITE_P(Positions, HintTest,
                         testing::Values(HintCase{"010102", 0},     // red, down column 0
                                         HintCase{"001122", 3},     // red, along the bottom row
                                         HintCase{"0616061", 6}));  // blue, down column 6

// The person plays blue against the computer, whose moves the tests choose
// (computerDrops) so that the games are known.
class BlueKeysTest : public BoardKeysTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BoardKeysTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(chooseOpponent(OpponentEasy));
        ASSERT_NO_FATAL_FAILURE(chooseColour(PersonBlue));
    }
};

TEST_F(BlueKeysTest, KeysDropNothingOnRedsTurnAndUndoNeverTakesBackTheComputersOpening) {
    const uint32_t red0 = localSession.redWins, blue0 = localSession.blueWins;
    // Red's turn, the computer's: no key drops a coin.
    ASSERT_NO_FATAL_FAILURE(computerWillDrop(3));
    for (SDL_Keycode k : {SDLK_DOWN, SDLK_RETURN, SDLK_SPACE, SDLK_4, SDLK_KP_2}) key(k);
    EXPECT_EQ(boardText(localMatch.board).find('B'), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(untilComputerPlayed());
    const std::string opened = "...R.../......./......./......./......./.......";
    ASSERT_EQ(boardText(localMatch.board), opened);

    // Undo right after the opening: nothing to take back.
    key(SDLK_BACKSPACE);
    EXPECT_EQ(boardText(localMatch.board), opened);
    EXPECT_EQ(boardView.coins.count, 1u);
    EXPECT_TRUE(localMatch.blueToMove);
    EXPECT_FALSE(localMatch.computerThinking);
    EXPECT_TRUE(playerMayMove());

    // Blue's coin, taken back while the computer thinks: its reply never
    // comes.
    dropWith(SDLK_5);
    EXPECT_TRUE(localMatch.computerThinking);
    key(SDLK_BACKSPACE);
    EXPECT_EQ(boardText(localMatch.board), opened);
    EXPECT_FALSE(localMatch.computerThinking);
    framesFor(2 * ComputerPause);
    EXPECT_EQ(boardText(localMatch.board), opened) << "the dropped reply was played";

    // Blue's coin and the computer's reply go back together.
    dropWith(SDLK_5);
    ASSERT_NO_FATAL_FAILURE(computerDrops(2));
    ASSERT_EQ(boardText(localMatch.board), "..RRB../......./......./......./......./.......");
    key(SDLK_BACKSPACE);
    EXPECT_EQ(boardText(localMatch.board), opened);
    EXPECT_TRUE(localMatch.blueToMove);
    expectArrowsShowCoin(true);

    // The computer's win down column 3, taken back with blue's last coin:
    // its count comes off, its marks go, and blue is to move.
    for (int i = 0; i < 3; i++) {
        dropWith(SDLK_7);
        ASSERT_NO_FATAL_FAILURE(computerDrops(3));
    }
    expectEnded(MatchWon, "Red Wins! (Click to replay.)", red0 + 1, blue0);
    EXPECT_EQ(marksShown(), "...X.../...X.../...X.../...X.../......./.......");
    key(SDLK_BACKSPACE);
    EXPECT_EQ(boardText(localMatch.board), "...R..B/...R..B/...R.../......./......./.......");
    EXPECT_EQ(localMatch.outcome, MatchPlaying);
    EXPECT_FALSE(localMatch.resultBox->visible);
    EXPECT_EQ(marksShown(), Empty);
    EXPECT_EQ(localSession.redWins, red0);
    EXPECT_TRUE(localMatch.blueToMove);
    EXPECT_TRUE(playerMayMove());
    dropWith(SDLK_4);
    EXPECT_EQ(boardText(localMatch.board), "...R..B/...R..B/...R.../...B.../......./.......");
}

TEST_F(BlueKeysTest, TheHintIsBluesAndNoneIsGivenOnTheComputersTurn) {
    // Asked while the computer thinks about its opening: refused.
    ASSERT_NO_FATAL_FAILURE(computerWillDrop(0));
    key(SDLK_h);
    ASSERT_NO_FATAL_FAILURE(untilComputerPlayed());
    for (double t = 0; t < 1.5; t += qnFrameTime()) step();
    EXPECT_EQ(marked(), ".......");

    // Blue has three down column 6 and is to move: the hint marks it.
    for (int column : {0, 1, 1}) {
        dropWith(SDLK_7);
        ASSERT_NO_FATAL_FAILURE(computerDrops(column));
    }
    ASSERT_EQ(boardText(localMatch.board), "RR....B/RR....B/......B/......./......./.......");
    key(SDLK_h);
    const uint64_t start = SDL_GetTicks64();
    while (marked() == "......." && SDL_GetTicks64() - start < 20000) step();
    EXPECT_EQ(marked(), "......B");
}

TEST_F(BoardKeysTest, AMoveEndsTheHintAndNoHintIsGivenToTheComputerOrAfterTheEnd) {
    playAll("001122");
    key(SDLK_h);
    const uint64_t start = SDL_GetTicks64();
    while (marked() == "......." && SDL_GetTicks64() - start < 20000) step();
    ASSERT_EQ(marked(), "...R...");
    play(6);
    EXPECT_EQ(marked(), ".......");

    // Blue to move, and blue is the computer: no hint.
    localMatch.computerPlays = CellBlue;
    key(SDLK_h);
    for (double t = 0; t < 1.5; t += qnFrameTime()) step();
    EXPECT_EQ(marked(), ".......");

    // After the end: no hint either.
    localMatch.computerPlays = CellEmpty;
    playAll("63");
    ASSERT_EQ(localMatch.outcome, MatchWon);
    key(SDLK_h);
    for (double t = 0; t < 1.5; t += qnFrameTime()) step();
    EXPECT_EQ(marked(), ".......");
}

}  // namespace
