// The analysis under the board, its review and positions in and out, through
// real frames: keys are real SDL key events routed to the binds and the
// fixed keys, the clipboard is SDL's own on the test's X display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "ai/analyser.h"
#include "ai/solver.h"
#include "engine/addons/opts/opts.h"
#include "game/board/analysis_band.h"
#include "game/board/board_keys.h"
#include "tests/game/local/local_match_fixture.h"

namespace {

class LocalAnalysisTest : public KeyedMatchTest {
protected:
    void TearDown() override {
        KeyedMatchTest::TearDown();
        // What the screen keeps for the run of the program.
        localAnalysis.shown = false;
        localSession.opponent = OpponentFriend;
    }

    // Ctrl with a key: the press carries Control among its modifiers, as a
    // real one does.
    void ctrlKey(SDL_Keycode symbol) {
        pushKeyStroke(symbol, KMOD_LCTRL);
        step();
    }
    // Moves as rowdrop-solve writes them: digits 1 (leftmost) to 7.
    void playDigits(const std::string& digits) {
        for (char d : digits) ASSERT_NO_FATAL_FAILURE(play(d - '1'));
    }
    void paste(const char* text) {
        ASSERT_EQ(SDL_SetClipboardText(text), 0);
        ctrlKey(SDLK_v);
    }

    // The row under the board as shown: each column's label, "-" where none
    // shows, "*" after a marked best column.
    static std::string rowShown() {
        std::string s;
        for (int c = 0; c < BoardColumns; c++) {
            if (c) s += ' ';
            const Box* label = analysisBand.scores[c];
            s += label->visible ? textureKey(label) : "-";
            if (analysisBand.marks[c]->visible) s += '*';
        }
        return s;
    }
    static std::string lineShown() { return analysisBand.line->visible ? textureKey(analysisBand.line) : ""; }
    static bool rowPending() { return rowShown().find("...") != std::string::npos; }

    // Frames until the row has no column pending (false after a generous
    // bound); counts the frames that showed one pending.
    bool untilRowComplete(int* pendingFrames = nullptr) {
        const uint64_t start = SDL_GetTicks64();
        while (rowPending()) {
            if (SDL_GetTicks64() - start > 120000) return false;
            if (pendingFrames) ++*pendingFrames;
            step();
        }
        return true;
    }
    bool untilLine(const std::string& want) {
        const uint64_t start = SDL_GetTicks64();
        while (lineShown() != want) {
            if (SDL_GetTicks64() - start > 60000) return false;
            step();
        }
        return true;
    }

    // The row rowdrop-solve's scores give: each child solved on its own,
    // negated; a winning move scores the win at once; "*" after the best.
    static std::string solverRow(const std::string& moves) {
        Position p;
        EXPECT_EQ(parseMoves(moves.data(), moves.size(), &p), MovesValid);
        int scores[BoardColumns];
        int best = -100;
        for (int c = 0; c < BoardColumns; c++) {
            if (!canPlayColumn(p, c)) continue;
            if (isWinningColumn(p, c)) {
                scores[c] = maxScore(p);
            } else {
                Position child = p;
                playColumn(&child, c);
                Solver solver;
                initSolver(&solver, SolverMinTableBytes);
                scores[c] = -solvePosition(&solver, child).score;
            }
            best = std::max(best, scores[c]);
        }
        std::string s;
        for (int c = 0; c < BoardColumns; c++) {
            if (c) s += ' ';
            if (!canPlayColumn(p, c)) {
                s += '-';
                continue;
            }
            s += std::to_string(scores[c]);
            if (scores[c] == best) s += '*';
        }
        return s;
    }
};

TEST_F(LocalAnalysisTest, TheEmptyBoardsRowShowsAtOnceAndFollowsEveryMove) {
    EXPECT_EQ(rowShown(), "- - - - - - -");
    key(SDLK_a);
    EXPECT_EQ(rowShown(), "-2 -1 0 1* 0 -1 -2");
    EXPECT_EQ(lineShown(), "");
    // Each label lies under its column, between the board and the score line.
    for (int c = 0; c < BoardColumns; c++) {
        const Box* label = analysisBand.scores[c];
        EXPECT_EQ(label->x, boardCellX(c));
        EXPECT_TRUE(label->keepAspect);
        EXPECT_GE(label->y, 0.8);
        EXPECT_LE(label->y + label->h, 0.9);
    }
    // Drops, undo and a replay: the row is always the board's. After two
    // coins in the centre the books hold every reply: the row is there at
    // once, best marked.
    play(3);
    play(3);
    const std::string centre = rowShown();
    EXPECT_FALSE(rowPending()) << centre;
    EXPECT_NE(centre.find('*'), std::string::npos) << centre;
    EXPECT_NE(centre, "-2 -1 0 1* 0 -1 -2");
    undoLocalMove();
    undoLocalMove();
    step();
    EXPECT_EQ(rowShown(), "-2 -1 0 1* 0 -1 -2");
    play(3);
    play(3);
    EXPECT_EQ(rowShown(), centre);
    replayMatch(localMatch.resultBox);
    step();
    EXPECT_EQ(rowShown(), "-2 -1 0 1* 0 -1 -2");
    key(SDLK_a);
    EXPECT_EQ(rowShown(), "- - - - - - -");
}

TEST_F(LocalAnalysisTest, APastedMidGamePositionShowsEachChildsSolverScore) {
    key(SDLK_a);
    // Column 4 full, blue to move; then a later one where red wins at once.
    for (const char* moves : {"44444433332", "2252576253462244111563", "445566"}) {
        SCOPED_TRACE(moves);
        ASSERT_NO_FATAL_FAILURE(paste(moves));
        ASSERT_EQ(localMatch.moves.count, static_cast<int>(std::string(moves).size()));
        ASSERT_TRUE(untilRowComplete());
        EXPECT_EQ(rowShown(), solverRow(moves));
    }
}

TEST_F(LocalAnalysisTest, ASlowColumnShowsPendingWhileFramesGoOnThenItsScore) {
    key(SDLK_a);
    // Nine coins off the books: each column takes the solver a while.
    const char* const moves = "123456712";
    ASSERT_NO_FATAL_FAILURE(paste(moves));
    EXPECT_TRUE(rowPending()) << rowShown();
    int pendingFrames = 0;
    ASSERT_TRUE(untilRowComplete(&pendingFrames));
    // The frames went on while the solver worked.
    EXPECT_GT(pendingFrames, 2);
    EXPECT_EQ(rowShown(), solverRow(moves));
}

TEST_F(LocalAnalysisTest, OffTheRowShowsNothingAndNothingIsWorkedOut) {
    key(SDLK_a);
    ASSERT_NO_FATAL_FAILURE(paste("11227"));  // minutes a column
    for (int i = 0; i < 5; i++) step();
    ASSERT_NE(localAnalysis.analyser, nullptr);
    key(SDLK_a);
    EXPECT_EQ(rowShown(), "- - - - - - -");
    const uint64_t start = SDL_GetTicks64();
    while (analyserWorking(localAnalysis.analyser)) {
        ASSERT_LT(SDL_GetTicks64() - start, 10000u) << "the search went on";
        step();
    }
    const uint64_t searched = analyserSearched(localAnalysis.analyser);
    const uint64_t quiet = SDL_GetTicks64();
    while (SDL_GetTicks64() - quiet < 300) step();
    EXPECT_FALSE(analyserWorking(localAnalysis.analyser));
    EXPECT_EQ(analyserSearched(localAnalysis.analyser), searched);
    // Moves made while it is off start nothing either.
    play(2);
    step();
    EXPECT_FALSE(analyserWorking(localAnalysis.analyser));
    EXPECT_EQ(rowShown(), "- - - - - - -");
}

// Short games from late positions, the review's words for their last moves.
struct ReviewCase {
    const char* pasted;    // the position set up
    const char* played;    // the moves then played, as digits
    const char* lines[2];  // the review's line for the last move, then the one before (null: not checked)
};
const ReviewCase ReviewCases[] = {
    {"545741713466116636567434", "3", {"Move 25 of 25: red in column 3 (best)", nullptr}},
    {"545741713466116636567434", "4", {"Move 25 of 25: red in column 4 (kept the win, but 3 or 5 wins sooner)"}},
    {"545741713466116636567434", "1", {"Move 25 of 25: red in column 1 (blunder: 3 or 5 kept the win)"}},
    {"632552117661562472772132", "3", {"Move 25 of 25: red in column 3 (mistake: 1 kept the draw)"}},
    {"771616753262332136175132", "1", {"Move 25 of 25: red in column 1 (mistake: 4 kept the win)"}},
    {"772544777223326446523452",
     "14",
     {"Move 26 of 26: blue in column 4 (kept the win, but 5 wins sooner)",
      "Move 25 of 25: red in column 1 (still lost, but 4, 5, 6 or 7 holds out longer)"}},
};

TEST_F(LocalAnalysisTest, TheReviewStepsThroughTheMovesAndJudgesEach) {
    for (const ReviewCase& c : ReviewCases) {
        SCOPED_TRACE(std::string(c.pasted) + "+" + c.played);
        ASSERT_NO_FATAL_FAILURE(paste(c.pasted));
        ASSERT_NO_FATAL_FAILURE(playDigits(c.played));
        const int total = localMatch.moves.count;
        const std::string before = boardText(localMatch.board);
        key(SDLK_r);
        ASSERT_TRUE(localAnalysis.reviewing);
        ASSERT_TRUE(untilLine(c.lines[0])) << lineShown();
        if (c.lines[1]) {
            key(SDLK_LEFT);
            std::string want = c.lines[1];
            // The line counts the match's moves, not the review's.
            want.replace(want.find(" of ") + 4, 2, std::to_string(total));
            ASSERT_TRUE(untilLine(want)) << lineShown();
            key(SDLK_RIGHT);
        }
        // Right stops at the last move.
        key(SDLK_RIGHT);
        EXPECT_EQ(localAnalysis.reviewMove, total);
        // R again: the match as it was.
        key(SDLK_r);
        EXPECT_FALSE(localAnalysis.reviewing);
        EXPECT_EQ(lineShown(), "");
        EXPECT_EQ(boardText(localMatch.board), before);
    }
}

TEST_F(LocalAnalysisTest, TheReviewShowsEachBoardAndNoMoveIsMadeWhileItIsOpen) {
    playDigits("4453");
    key(SDLK_r);
    auto shownCoins = [] {
        uint64_t n = 0;
        for (uint64_t i = 0; i < boardView.coins.count; i++) n += qnListAt<Box>(&boardView.coins, i)->visible;
        return n;
    };
    EXPECT_EQ(shownCoins(), 4u);
    EXPECT_EQ(lineShown().rfind("Move 4 of 4: blue in column 3 (", 0), 0u) << lineShown();
    for (int i = 0; i < 6; i++) key(SDLK_LEFT);
    EXPECT_EQ(shownCoins(), 0u);
    EXPECT_EQ(lineShown(), "The empty board, before move 1 of 4");
    key(SDLK_RIGHT);
    EXPECT_EQ(shownCoins(), 1u);
    EXPECT_EQ(lineShown(), "Move 1 of 4: red in column 4 (best)");
    // No coin drops, by click or key, and no hint or undo works.
    pushClickOnBox(boardView.columnArrows[0]);
    step();
    for (SDL_Keycode k : {SDLK_DOWN, SDLK_RETURN, SDLK_2, SDLK_BACKSPACE, SDLK_h}) key(k);
    EXPECT_EQ(boardView.coins.count, 4u);
    EXPECT_EQ(localMatch.moves.count, 4);
    // Escape leaves the review and opens no pause menu.
    optInit(0xff4f4f4fu, 0xff2f2f2fu, 0xffffffffu, 0xbfff7f3fu);
    optSetPauseKeyHandler(leaveLocalReview);
    key(SDLK_ESCAPE);
    EXPECT_FALSE(localAnalysis.reviewing);
    EXPECT_FALSE(optMenuOpen());
    EXPECT_EQ(shownCoins(), 4u);
    // Once out of the review, Escape opens the menu as ever.
    key(SDLK_ESCAPE);
    EXPECT_TRUE(optMenuOpen());
    optCloseMenu();
    optQuit();
    // The match goes on.
    play(0);
    EXPECT_EQ(localMatch.moves.count, 5);
}

TEST_F(LocalAnalysisTest, AFinishedMatchIsReviewedAndTheResultComesBack) {
    playDigits("1212121");
    ASSERT_EQ(localMatch.outcome, MatchWon);
    const std::string line = "X....../X....../X....../X....../......./.......";
    untilLanded();
    ASSERT_EQ(marksShown(), line);
    key(SDLK_r);
    EXPECT_FALSE(localMatch.resultBox->visible);
    EXPECT_EQ(lineShown(), "Move 7 of 7: red in column 1 (best)");
    EXPECT_EQ(marksShown(), line);
    // An earlier position has no line: its rings hide with the last coin.
    key(SDLK_LEFT);
    EXPECT_EQ(lineShown().rfind("Move 6 of 7: blue in column 2 (", 0), 0u) << lineShown();
    EXPECT_EQ(marksShown().find('X'), std::string::npos) << marksShown();
    key(SDLK_RIGHT);
    EXPECT_EQ(marksShown(), line);
    key(SDLK_LEFT);
    key(SDLK_r);
    EXPECT_TRUE(localMatch.resultBox->visible);
    EXPECT_EQ(localMatch.outcome, MatchWon);
    EXPECT_EQ(marksShown(), line);
}

TEST_F(LocalAnalysisTest, TheComputerWaitsWhileTheReviewIsOpen) {
    localSession.opponent = OpponentMedium;
    replayMatch(localMatch.resultBox);
    step();
    play(3);
    key(SDLK_r);
    const uint64_t start = SDL_GetTicks64();
    while (SDL_GetTicks64() - start < 1500) step();
    EXPECT_EQ(localMatch.moves.count, 1);
    key(SDLK_r);
    const uint64_t again = SDL_GetTicks64();
    while (localMatch.moves.count < 2) {
        ASSERT_LT(SDL_GetTicks64() - again, 20000u) << "the computer never moved";
        step();
    }
}

TEST_F(LocalAnalysisTest, CopyAndPasteRoundTrip) {
    playDigits("4453");
    ctrlKey(SDLK_c);
    char* text = SDL_GetClipboardText();
    EXPECT_STREQ(text, "4453");
    SDL_free(text);
    EXPECT_EQ(lineShown(), "Copied: 4453");
    const std::string board = boardText(localMatch.board);
    replayMatch(localMatch.resultBox);
    step();
    ctrlKey(SDLK_v);
    EXPECT_EQ(boardText(localMatch.board), board);
    EXPECT_EQ(boardView.coins.count, 4u);
    EXPECT_FALSE(localMatch.blueToMove);
    EXPECT_EQ(boardView.fallingCoin, nullptr);
    // The pasted match plays on.
    play(2);
    EXPECT_TRUE(localMatch.blueToMove);
    // In a review, the board shown is what is copied.
    key(SDLK_r);
    key(SDLK_LEFT);
    key(SDLK_LEFT);
    ctrlKey(SDLK_c);
    text = SDL_GetClipboardText();
    EXPECT_STREQ(text, "445");
    SDL_free(text);
    key(SDLK_r);
}

TEST_F(LocalAnalysisTest, APastedPositionWithTheComputerToMoveGetsItsReply) {
    localSession.opponent = OpponentMedium;
    replayMatch(localMatch.resultBox);
    step();
    ASSERT_NO_FATAL_FAILURE(paste(" 445\n"));
    ASSERT_EQ(localMatch.moves.count, 3);
    const uint64_t start = SDL_GetTicks64();
    while (localMatch.moves.count < 4) {
        ASSERT_LT(SDL_GetTicks64() - start, 20000u) << "the computer never moved";
        step();
    }
    EXPECT_FALSE(localMatch.blueToMove);
}

struct BadPaste {
    const char* text;
    const char* message;
};
const BadPaste BadPastes[] = {
    {"", "Nothing to paste: the clipboard holds no position."},
    {" \t\n", "Nothing to paste: the clipboard holds no position."},
    {"44a5", "Not a position: only the digits 1 to 7."},
    {"44 5", "Not a position: only the digits 1 to 7."},
    {"4480", "Not a position: only the digits 1 to 7."},
    {"4444444", "Not a position: a seventh coin in column 4."},
    {"1212121", "That game is over: nothing left to play."},
    {"311111122222233333444444755555566666677777", "That game is over: nothing left to play."},
};

TEST_F(LocalAnalysisTest, AnInvalidPasteLeavesTheBoardAndSaysWhy) {
    playDigits("4453");
    const std::string board = boardText(localMatch.board);
    for (const BadPaste& bad : BadPastes) {
        SCOPED_TRACE(bad.text);
        ASSERT_NO_FATAL_FAILURE(paste(bad.text));
        EXPECT_EQ(boardText(localMatch.board), board);
        EXPECT_EQ(localMatch.moves.count, 4);
        EXPECT_EQ(boardView.coins.count, 4u);
        EXPECT_EQ(lineShown(), bad.message);
    }
    // The message goes after two seconds of frames.
    const uint64_t start = SDL_GetTicks64();
    while (!lineShown().empty()) {
        ASSERT_LT(SDL_GetTicks64() - start, 10000u);
        step();
    }
    EXPECT_GE(SDL_GetTicks64() - start, 1500u);
}

}  // namespace
