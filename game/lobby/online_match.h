// An online match, played inside the lobby screen with the lobby server as
// referee: the client decides nothing of the play itself. It announces the
// colours, shows the arrows on this client's turns, sends the column
// clicked, drops the coins the server reports and shows the server's result
// with the winner's line marked; a click on the result goes back to the
// lobby.
#pragma once
#include <cstdint>

#include "protocol/messages.h"
#include "rules/board.h"

struct Box;
struct LobbyScreen;

struct OnlineMatch {
    bool playingBlue = false;  // this client's colour, from the last MsgMatchStart
    // The coins the server reported in the match shown, kept only to find
    // the line to mark when it reports a win.
    Board board = {};
    int lastColumn = -1, lastRow = -1;  // the cell of the last coin reported on the board; -1: none yet
    Box* resultBox = nullptr;           // covers the window with the result once the match ends
    Box* matchBanner = nullptr;         // covers the window with the colours as the match starts
    // Seconds since the banner was last shown; counts from the program's
    // start while no match has started. Survives leaving the lobby.
    double bannerTime = 0.0;
};

// Global because the banner's clock outlives the lobby screen, and the
// arrows' and the result's clicks get only their box.
extern OnlineMatch onlineMatch;

// Made with the lobby that screen shows, all invisible: the result box, the
// board frame, the seven arrows (a click sends the column) and the banner.
void buildOnlineMatch(LobbyScreen* screen);
// Destroys them, and every coin; no coin falls any more.
void destroyOnlineMatch();

// Once per frame of the lobby, in a match or not: the banner shows for two
// seconds, then fades, text and field together, over one second.
void advanceBanner();

// Click on the arrow of a column: sends that column; nothing else changes
// until the server answers.
void sendDrop(Box* arrow);
// Click on the result: an empty board, and the lobby again (the screen the
// match was built for).
void returnToLobby(Box* resultBox);

// Handlers of the server's match messages (see LobbyHandlers); context is
// the LobbyScreen the match was built for. A match start naming a player
// not in the list records only the colour; turns, coins and results outside
// a match shown on the screen change nothing.
void handleMatchStart(void* context, bool playingBlue, PlayerId opponent);
void handleTurn(void* context, bool blueToMove);
// A coin's cell off the board is dropped as reported but left out of the
// board kept.
void handleCoinPlaced(void* context, uint8_t column, uint8_t row, bool blue);
// A win marks the winner's coins in every line of four or more through the
// last coin reported, when it is the winner's; anything else marks nothing.
void handleMatchEnd(void* context, LobbyResult result);
