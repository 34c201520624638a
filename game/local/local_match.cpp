#include "game/local/local_match_internal.h"

#include <cstdio>
#include <cstdlib>

#include "ai/hint.h"
#include "ai/thinker.h"
#include "engine/addons/opts/opts.h"
#include "engine/base/memory.h"
#include "engine/ui/box.h"
#include "game/board/analysis_band.h"
#include "game/board/board_keys.h"
#include "game/board/board_view.h"
#include "game/board/sounds.h"
#include "game/ui/look_box.h"
#include "game/ui/menu_button.h"
#include "game/ui/screen.h"

static_assert(OpponentLabels.size() == OpponentCount, "one label per opponent");
static_assert(ColourLabels.size() == PersonColourCount, "one label per colour");

LocalMatch localMatch;
LocalSession localSession;

using Clock = std::chrono::steady_clock;

static Cell mover() { return localMatch.blueToMove ? CellBlue : CellRed; }

static void showResult(const char* text) {
    localMatch.resultBox->texture = labelText(text);
    localMatch.resultBox->visible = true;
}

void updateScoreText() {
    char text[64];
    std::snprintf(text, sizeof text, ScoreFormat, static_cast<unsigned>(localSession.blueWins),
                  static_cast<unsigned>(localSession.redWins));
    localMatch.scoreBox->texture = labelText(text);
}

static void endWithWin() {
    localMatch.outcome = MatchWon;
    if (localMatch.blueToMove) {
        localSession.blueWins++;
        showResult("Blue Wins! (Click to replay.)");
    } else {
        localSession.redWins++;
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

bool computerToMove() {
    return localSession.opponent != OpponentFriend && mover() == localMatch.computerPlays &&
           localMatch.outcome == MatchPlaying;
}

bool playerMayMove() {
    return localMatch.outcome == MatchPlaying && !boardView.fallingCoin && !computerToMove() &&
           !localAnalysis.reviewing;
}

void dropCoinInColumn(int column) {
    if (boardView.fallingCoin || column < 0 || column >= BoardColumns) return;
    Box* arrow = boardView.columnArrows[column];
    const int row = dropIntoColumn(localMatch.board, column, mover());
    if (row < 0) {
        arrow->visible = false;
        return;
    }
    // The sixth coin fills the column.
    if (row == BoardRows - 1) arrow->visible = false;
    recordMove(&localMatch.moves, column);
    addCoin(column, row, localMatch.blueToMove);
    const CellSet line = winningCells(localMatch.board, column, row, mover());
    if (line) {
        markWinningLine(line);
        endWithWin();
        return;
    }
    localMatch.blueToMove = !localMatch.blueToMove;
    setArrowsCoin(localMatch.blueToMove);
    if (computerToMove()) startComputerTurn();
}

void dropCoin(Box* arrow) {
    if (playerMayMove()) dropCoinInColumn(arrowColumn(arrow));
}

static ComputerLevel opponentLevel() { return static_cast<ComputerLevel>(localSession.opponent - OpponentEasy); }

void startComputerTurn() {
    stopComputerTurn();
    const ComputerLevel level = opponentLevel();
    // The levels below Perfect vary their play with the seed, so that two
    // games do not repeat; Perfect takes no notice of it.
    const uint64_t seed = static_cast<uint64_t>(Clock::now().time_since_epoch().count());
    localMatch.computerStarted = Clock::now();
    localMatch.computerThinking = true;
    startBoardThinking(localMatch.thinker, localMatch.board, localMatch.computerPlays, level, seed,
                       computerThinkingTime(level));
    clearArrowsCoin();
}

void stopComputerTurn() {
    if (localMatch.thinker) dropThinking(localMatch.thinker);
    localMatch.computerThinking = false;
    localMatch.computerColumn = -1;
}

// A column the computer can play: its own choice, or should that ever be
// full, the first one that is not, so that the match never stalls.
static int playableColumn(int column) {
    if (column >= 0 && column < BoardColumns && boardCell(localMatch.board, column, BoardRows - 1) == CellEmpty)
        return column;
    for (int c = 0; c < BoardColumns; c++)
        if (boardCell(localMatch.board, c, BoardRows - 1) == CellEmpty) return c;
    return -1;
}

// Once a frame: takes the computer's move when the thinker has it, and plays
// it when the pause since the thinking started is over and the player's
// coin has come to rest.
static void playComputerMove() {
    if (!localMatch.computerThinking) return;
    ComputerMove move;
    if (localMatch.computerColumn < 0 && takeThinkerMove(localMatch.thinker, &move, nullptr))
        localMatch.computerColumn = playableColumn(move.column);
    if (localMatch.computerColumn < 0 || boardView.fallingCoin) return;
    if (Clock::now() - localMatch.computerStarted < ComputerPause) return;
    const int column = localMatch.computerColumn;
    localMatch.computerThinking = false;
    localMatch.computerColumn = -1;
    dropCoinInColumn(column);
}

// The colour the computer plays, and undo, hints and the result's sound
// treat as the computer's.
static Cell computerColour() {
    if (localSession.opponent == OpponentFriend) return CellEmpty;
    return localSession.colour == PersonRed ? CellBlue : CellRed;
}

// A fresh board with the computer to move (it plays red): it starts
// thinking, and its coin falls after the same pause as any of its moves.
static void startComputerIfToMove() {
    if (computerToMove()) startComputerTurn();
}

void replayMatch(Box*) {
    // A fresh board ends a review of the old one.
    localAnalysis.reviewing = false;
    stopComputerTurn();
    localMatch.computerPlays = computerColour();
    localMatch.resultBox->visible = false;
    *localMatch.board = Board{};
    localMatch.blueToMove = false;
    localMatch.outcome = MatchPlaying;
    localMatch.moves = {};
    dropHint();
    showColumnArrows(true);
    setArrowsCoin(false);
    clearCoins();
    startComputerIfToMove();
}

void changeOpponent(Box* button) {
    localSession.opponent = static_cast<Opponent>((localSession.opponent + 1) % OpponentCount);
    button->texture = labelText(OpponentLabels[localSession.opponent]);
    localMatch.colourButton->visible = localSession.opponent != OpponentFriend;
    replayMatch(localMatch.resultBox);
}

void changeColour(Box* button) {
    localSession.colour = static_cast<PersonColour>((localSession.colour + 1) % PersonColourCount);
    button->texture = labelText(ColourLabels[localSession.colour]);
    replayMatch(localMatch.resultBox);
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
    localMatch.computerPlays = computerColour();
    boardView.fallingCoin = nullptr;

    buildBoardFrame();
    createColumnArrows(dropCoin);
    localMatch.moves = {};
    buildAnalysisBand();
    attachBoardKeys({.resultBox = localMatch.resultBox,
                     .undo = undoLocalMove,
                     .hint = askLocalHint,
                     .analysis = toggleLocalAnalysis,
                     .review = toggleLocalReview,
                     .reviewStep = stepLocalReview,
                     .copyPosition = copyLocalPosition,
                     .pastePosition = pasteLocalPosition});
    // Escape leaves a review before it opens the pause menu.
    optSetPauseKeyHandler(leaveLocalReview);

    localMatch.backButton = createMenuButton(LocalBackButton, goBack);
    localMatch.backFlag = 0;

    ButtonLayout opponent = OpponentButton;
    opponent.label = OpponentLabels[localSession.opponent];
    localMatch.opponentButton = createMenuButton(opponent, changeOpponent);
    ButtonLayout colour = ColourButton;
    colour.label = ColourLabels[localSession.colour];
    localMatch.colourButton = createMenuButton(colour, changeColour);
    localMatch.colourButton->visible = localSession.opponent != OpponentFriend;
    localMatch.thinker = new Thinker();
    startComputerIfToMove();
}

bool stepLocalMatch() {
    if (!screenStep(&localMatch.backFlag)) return false;
    // Before the fall step, so that the computer's coin starts falling in
    // the frame it is played, as a clicked one does.
    playComputerMove();
    advanceFallingCoin();
    if (localMatch.outcome == MatchPlaying && !anyArrowVisible()) endWithDraw();
    showReadyHint();
    updateLocalAnalysis();
    return true;
}

void leaveLocalMatch() {
    optSetPauseKeyHandler(nullptr);
    detachBoardKeys();
    endLocalAnalysis();
    destroyAnalysisBand();
    dropHint();
    // Letting the thinker go drops its thinking; the thread ends on its own.
    delete localMatch.thinker;
    qnDestroyBox(localMatch.colourButton);
    qnDestroyBox(localMatch.opponentButton);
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
