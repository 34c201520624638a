#include "game/lobby/online_match.h"

#include <cstdlib>

#include "engine/base/text.h"
#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "game/board/board_keys.h"
#include "game/board/board_view.h"
#include "game/board/sounds.h"
#include "game/lobby/lobby_link.h"
#include "game/lobby/lobby_screen_state.h"
#include "game/lobby/player_list.h"
#include "game/ui/look_box.h"

OnlineMatch onlineMatch;

void buildOnlineMatch(LobbyScreen* screen) {
    Box* result = qnCreateBox(nullptr, nullptr);
    placeBox(result, OnlineResultPlace);
    result->fillColour = ResultFill;
    result->borderColour = ResultOutline;
    result->onLeftClick = returnToLobby;
    result->userData = screen;
    result->visible = false;
    onlineMatch.resultBox = result;

    buildBoardFrame();
    showBoardFrame(false);
    createColumnArrows(sendDrop);
    showColumnArrows(false);

    // No click callback: clicks pass through the banner to the arrows.
    Box* banner = qnCreateBox(nullptr, nullptr);
    placeBox(banner, BannerPlace);
    banner->visible = false;
    onlineMatch.matchBanner = banner;
    boardView.fallingCoin = nullptr;
    // Keys play here as in the local match, but the server owns the moves:
    // no undo and no hint.
    attachBoardKeys({.resultBox = result});
}

void destroyOnlineMatch() {
    detachBoardKeys();
    qnDestroyBox(onlineMatch.resultBox);
    destroyColumnArrows();
    destroyBoardFrame();
    clearCoins();
    qnDestroyBox(onlineMatch.matchBanner);
    onlineMatch.resultBox = nullptr;
    onlineMatch.matchBanner = nullptr;
}

void advanceBanner() {
    Box* banner = onlineMatch.matchBanner;
    double& time = onlineMatch.bannerTime;
    time += qnFrameTime();
    if (time < 2.0) banner->textureMask = qnWithAlpha(banner->textureMask, 255);
    else if (time < 3.0) banner->textureMask = qnWithAlpha(banner->textureMask, qnFractionToByte(3.0 - time));
    else banner->visible = false;
    banner->fillColour = qnWithAlpha(banner->fillColour, qnAlpha(banner->textureMask));
}

void sendDrop(Box* arrow) {
    const int column = arrowColumn(arrow);
    if (column < 0) return;
    uint8_t message[LobbyFixedMessageMax];
    sendLobbyMessage(message, encodeDropCoin(message, static_cast<uint8_t>(column)));
}

void returnToLobby(Box* resultBox) {
    LobbyScreen* screen = lobbyScreenOf(resultBox->userData);
    onlineMatch.resultBox->visible = false;
    clearCoins();
    screen->inMatch = false;
    showBoardFrame(false);
    onlineMatch.matchBanner->visible = false;
    showColumnArrows(false);
    showLobby(screen, true);
}

// "You are BLUE, playing against <name>." in a new allocation: names have no
// length limit on the client's side.
static char* bannerText(bool blue, const char* opponent) {
    const char* parts[] = {"You are ", blue ? "BLUE" : "RED", ", playing against ", opponent, "."};
    char* text = nullptr;
    for (const char* part : parts) qnStrConcatInPlace(&text, part);
    return text;
}

void handleMatchStart(void* context, bool playingBlue, PlayerId opponent) {
    LobbyScreen* screen = lobbyScreenOf(context);
    onlineMatch.playingBlue = playingBlue;
    const PlayerEntry* entry = findPlayerById(opponent);
    if (!entry) return;

    // A server that starts a match before the last result was clicked away
    // gets an empty board all the same.
    onlineMatch.resultBox->visible = false;
    clearCoins();
    onlineMatch.board = Board{};
    onlineMatch.lastColumn = onlineMatch.lastRow = -1;

    Box* banner = onlineMatch.matchBanner;
    char* text = bannerText(playingBlue, entry->name);
    banner->texture = labelText(text);
    std::free(text);
    banner->fillColour = playingBlue ? BlueBannerFill : RedBannerFill;
    banner->textureMask = qnWithAlpha(banner->textureMask, 255);
    banner->visible = true;
    onlineMatch.bannerTime = 0.0;

    screen->inMatch = true;
    showBoardFrame(true);
    showLobby(screen, false);
    // Under the pointer an arrow shows the coin a click would drop; the
    // arrows stay hidden until the server gives this client the turn.
    setArrowsCoin(playingBlue);
    playGameSound(SoundMatchStart);
}

void handleTurn(void* context, bool blueToMove) {
    if (!lobbyScreenOf(context)->inMatch) return;
    showColumnArrows(blueToMove == onlineMatch.playingBlue);
}

void handleCoinPlaced(void* context, uint8_t column, uint8_t row, bool blue) {
    if (!lobbyScreenOf(context)->inMatch) return;
    // One coin falls at a time: a coin still falling when the next one is
    // reported comes to rest at its target, its cell, at once (addCoin), so
    // the board always ends up as the server reported it.
    addCoin(column, row, blue);
    if (column >= BoardColumns || row >= BoardRows) return;
    onlineMatch.board.cells[cellIndex(column, row)] = blue ? CellBlue : CellRed;
    onlineMatch.lastColumn = column;
    onlineMatch.lastRow = row;
}

// The server says who won; the line is found on the coins it reported.
static void markWinnersLine(LobbyResult result) {
    if (result == ResultAbandoned || result == ResultStalemate || onlineMatch.lastColumn < 0) return;
    // Any other code reads as blue's win.
    const Cell winner = result == ResultRedWins ? CellRed : CellBlue;
    markWinningLine(winningCells(&onlineMatch.board, onlineMatch.lastColumn, onlineMatch.lastRow, winner));
}

// A match the opponent abandoned was decided by no one: it has no sound.
static void playResultSound(LobbyResult result) {
    if (result == ResultAbandoned) return;
    if (result == ResultStalemate) playGameSoundAfterLanding(SoundDraw);
    // Any other code reads as blue's win.
    else playGameSoundAfterLanding((result != ResultRedWins) == onlineMatch.playingBlue ? SoundWin : SoundLoss);
}

void handleMatchEnd(void* context, LobbyResult result) {
    if (!lobbyScreenOf(context)->inMatch) return;
    onlineMatch.resultBox->texture = labelText(lobbyResultText(result));
    onlineMatch.resultBox->visible = true;
    showColumnArrows(false);
    markWinnersLine(result);
    playResultSound(result);
}
