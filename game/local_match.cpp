#include "game/local_match.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/memory.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "game/board_view.h"
#include "game/menu_button.h"
#include "game/screen.h"

LocalMatch localMatch = {};
uint32_t blueWins = 0, redWins = 0;

static uint8_t mover() { return localMatch.blueToMove ? CellBlue : CellRed; }

static void showResult(const char* text) {
    localMatch.resultBox->texture = qnRenderText(text, 0xffffffffu, qnLabelFont());
    localMatch.resultBox->visible = true;
}

void updateScoreText() {
    char text[64];
    std::snprintf(text, sizeof text, "Blue: %u | Red: %u", static_cast<unsigned>(blueWins),
                  static_cast<unsigned>(redWins));
    localMatch.scoreBox->texture = qnRenderText(text, 0xffffffffu, qnLabelFont());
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
}

static void endWithDraw() {
    localMatch.outcome = MatchDrawn;
    showResult("Nobody Wins! (Click to replay.)");
}

void dropCoin(Box* arrow) {
    const int column = arrowColumn(arrow);
    if (fallingCoin || column < 0) return;
    const int row = dropIntoColumn(localMatch.board, column, mover());
    if (row < 0) {
        arrow->visible = false;
        return;
    }
    // The sixth coin fills the column.
    if (row == BoardRows - 1) arrow->visible = false;
    addCoin(column, row, localMatch.blueToMove);
    if (checkWin(localMatch.board, column, row, mover())) {
        endWithWin();
        return;
    }
    localMatch.blueToMove = !localMatch.blueToMove;
    setArrowsCoin(localMatch.blueToMove);
}

void replayMatch(Box*) {
    localMatch.resultBox->visible = false;
    std::memset(localMatch.board, 0, sizeof(Board));
    localMatch.blueToMove = false;
    localMatch.outcome = MatchPlaying;
    showColumnArrows(true);
    setArrowsCoin(false);
    clearCoins();
}

static void goBack(Box*) { localMatch.backFlag = 1; }

void buildLocalMatch() {
    localMatch.scoreBox = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(localMatch.scoreBox, 0, 0.9, 1, 0.05, 40);
    updateScoreText();

    localMatch.resultBox = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(localMatch.resultBox, 0, 0, 1, 1, 29);
    localMatch.resultBox->onLeftClick = replayMatch;
    localMatch.resultBox->visible = false;

    localMatch.board = static_cast<Board*>(qnAlloc(sizeof(Board)));
    std::memset(localMatch.board, 0, sizeof(Board));
    localMatch.blueToMove = false;
    localMatch.outcome = MatchPlaying;
    fallingCoin = nullptr;

    buildBoardFrame();
    createColumnArrows(dropCoin);

    localMatch.backButton = createMenuButton("Back to Main Menu", 0.01, 0.94, 0.23, 0.05, 28, goBack);
    localMatch.backFlag = 0;
}

bool stepLocalMatch() {
    if (!screenStep(&localMatch.backFlag)) return false;
    advanceFallingCoin();
    if (localMatch.outcome == MatchPlaying && !anyArrowVisible()) endWithDraw();
    return true;
}

void leaveLocalMatch() {
    qnDestroyBox(localMatch.backButton);
    qnDestroyBox(localMatch.resultBox);
    qnDestroyBox(localMatch.scoreBox);
    std::free(localMatch.board);
    destroyBoardFrame();
    destroyColumnArrows();
    clearCoins();
    localMatch = {};
}

void runLocalMatch() {
    buildLocalMatch();
    while (stepLocalMatch()) {}
    leaveLocalMatch();
}
