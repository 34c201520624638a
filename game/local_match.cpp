/*
 * Runs the local match screen: a click on a column arrow puts a coin on the board, and a win or a
 * full board shows the result box, whose click starts a fresh match. The functions share the one
 * localMatch, which buildLocalMatch fills and leaveLocalMatch empties, so the order is build, step
 * until false, leave. Clicks are handled inside screenStep, so the rest of stepLocalMatch works on
 * the board as they left it. The win counts lie outside localMatch and so outlast the screen.
 */
#include "game/local_match.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/memory.h"
#include "engine/ui/box.h"
#include "game/board_keys.h"
#include "game/board_view.h"
#include "game/hint.h"
#include "game/local_undo.h"
#include "game/look.h"
#include "game/menu_button.h"
#include "game/screen.h"
#include "game/sounds.h"

LocalMatch localMatch;
uint32_t blueWins = 0, redWins = 0;

static Cell mover() { return localMatch.blueToMove ? CellBlue : CellRed; }

static void showResult(const char* text) {
    localMatch.resultBox->texture = labelText(text);
    localMatch.resultBox->visible = true;
}

void updateScoreText() {
    char text[64];
    std::snprintf(text, sizeof text, ScoreFormat, static_cast<unsigned>(blueWins), static_cast<unsigned>(redWins));
    localMatch.scoreBox->texture = labelText(text);
}

static void endWithWin() {
    localMatch.outcome = MatchWon;
    if (localMatch.blueToMove) {
        blueWins++;
        showResult("Blue Wins! (Click to replay.)");
    } else {
        redWins++;
        showResult("Red Wins! (Click to replay.)");
    }
    updateScoreText();
    // Two people sharing the window have no loser to play a loss for.
    playGameSoundAfterLanding(mover() == localMatch.computerPlays ? SoundLoss : SoundWin);
}

static void endWithDraw() {
    localMatch.outcome = MatchDrawn;
    showResult("Nobody Wins! (Click to replay.)");
    playGameSoundAfterLanding(SoundDraw);
}

void dropCoin(Box* arrow) {
    const int column = arrowColumn(arrow);
    if (boardView.fallingCoin || column < 0) return;
    const int row = dropIntoColumn(localMatch.board, column, mover());
    // The column had no room: the turn stays with the same side and no move is recorded.
    if (row < 0) {
        arrow->visible = false;
        return;
    }
    // The sixth coin fills the column.
    if (row == BoardRows - 1) arrow->visible = false;
    recordMove(&localMatch.moves, column);
    addCoin(column, row, localMatch.blueToMove);
    // Checked before the turn passes, because endWithWin takes blueToMove and mover() for the
    // winner; after the flip the win would be counted for the other side.
    if (checkWin(localMatch.board, column, row, mover())) {
        endWithWin();
        return;
    }
    localMatch.blueToMove = !localMatch.blueToMove;
    setArrowsCoin(localMatch.blueToMove);
}

// Leaves computerPlays and the win counts alone, so the next match keeps its opponent and score.
void replayMatch(Box*) {
    localMatch.resultBox->visible = false;
    *localMatch.board = Board{};
    localMatch.blueToMove = false;
    localMatch.outcome = MatchPlaying;
    localMatch.moves = {};
    dropHint();
    showColumnArrows(true);
    setArrowsCoin(false);
    clearCoins();
}

static void goBack(Box*) { localMatch.backFlag = 1; }

void buildLocalMatch() {
    localMatch.scoreBox = qnCreateBox(nullptr, nullptr);
    placeBox(localMatch.scoreBox, ScorePlace);
    updateScoreText();

    localMatch.resultBox = qnCreateBox(nullptr, nullptr);
    placeBox(localMatch.resultBox, LocalResultPlace);
    localMatch.resultBox->onLeftClick = replayMatch;
    localMatch.resultBox->visible = false;

    localMatch.board = static_cast<Board*>(qnAlloc(sizeof(Board)));
    *localMatch.board = Board{};
    localMatch.blueToMove = false;
    localMatch.outcome = MatchPlaying;
    boardView.fallingCoin = nullptr;

    buildBoardFrame();
    createColumnArrows(dropCoin);
    localMatch.moves = {};
    attachBoardKeys({.resultBox = localMatch.resultBox, .undo = undoLocalMove, .hint = askLocalHint});

    localMatch.backButton = createMenuButton(LocalBackButton, goBack);
    localMatch.backFlag = 0;
}

bool stepLocalMatch() {
    if (!screenStep(&localMatch.backFlag)) return false;
    advanceFallingCoin();
    // The arrows stand for the open columns: dropCoin hides one as its column fills, so none
    // visible means a full board. A last coin that wins has already set MatchWon during
    // screenStep, so it is not called a draw as well.
    if (localMatch.outcome == MatchPlaying && !anyArrowVisible()) endWithDraw();
    showReadyHint();
    return true;
}

void leaveLocalMatch() {
    detachBoardKeys();
    dropHint();
    qnDestroyBox(localMatch.backButton);
    qnDestroyBox(localMatch.resultBox);
    qnDestroyBox(localMatch.scoreBox);
    std::free(localMatch.board);
    destroyBoardFrame();
    destroyColumnArrows();
    clearCoins();
    // Drops the pointers to what was just destroyed, and also puts computerPlays back to
    // CellEmpty.
    localMatch = {};
}

void runLocalMatch() {
    buildLocalMatch();
    while (stepLocalMatch()) {}
    leaveLocalMatch();
}
