/*
 * Runs the online screen as a state machine on lobby.face: it starts as connecting and turns into
 * either the failure face or the lobby, with no way back from those two. Each step runs a frame
 * first, which also tells whether to leave, and then the work of the current face. Network events
 * arrive through serviceLobby, which switches the face and, once the lobby stands, lets the
 * handlers of the player list and the match act on it. The face also decides which boxes exist, so
 * leaveLobby goes by it when destroying them.
 */
#include "game/lobby_screen.h"

#include <cstdlib>

#include "engine/addons/scroll/scroll.h"
#include "engine/base/memory.h"
#include "engine/base/text.h"
#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "engine/ui/typing_box.h"
#include "game/board_view.h"
#include "game/entry.h"
#include "game/lobby_connection.h"
#include "game/lobby_link.h"
#include "game/menu_button.h"
#include "game/online_match.h"
#include "game/player_list.h"
#include "game/screen.h"

LobbyScreen lobby = {};

static Texture* whiteText(const char* text) { return qnRenderText(text, 0xffffffffu, qnLabelFont()); }

// The click only raises a flag, which the next check in screenStep turns into leaving. The button
// is therefore not destroyed from inside its own callback.
static void cancel(Box*) { lobby.cancelFlag = 1; }
static void goBack(Box*) { lobby.backFlag = 1; }

// The connecting screen.

void startLobby() {
    lobby = {};
    startLobbyConnection(lobbyHost);

    lobby.statusText = qnCreateBox(whiteText("Connecting to lobby server..."), nullptr);
    qnPlaceBox(lobby.statusText, 0, 0.57, 1, 0.06, 30);
    lobby.spinner = qnCreateBox(qnLoadImage("rd/spinner2.png"), nullptr);
    qnPlaceBox(lobby.spinner, 0.45, 0.45, 0.1, 0.1, 30);
    qnRotateBox(lobby.spinner, true, 0, true, 0, 0);
    lobby.cancelButton = createMenuButton("Cancel", 0.4, 0.65, 0.2, 0.05, 30, cancel);
    lobby.cancelFlag = 0;
    lobby.face = LobbyConnecting;
}

// Serves both ways out of the connecting boxes: into the lobby, and out of the screen from the
// connecting or the failure face.
static void destroyConnectingBoxes() {
    qnDestroyBox(lobby.spinner);
    qnDestroyBox(lobby.statusText);
    qnDestroyBox(lobby.cancelButton);
    lobby.spinner = lobby.statusText = lobby.cancelButton = nullptr;
}

// Reuses the status text and the spinner of the connecting screen, so it must run while they still
// exist; they are destroyed only on leaving.
static void showFailure() {
    lobby.statusText->texture = qnRenderText("Unable to connect.", 0xff0000ffu, qnLabelFont());
    lobby.cross = qnCreateBox(qnRenderText("X", 0xff0000ffu, qnLabelFont()), nullptr);
    // The full extent, 0 to 1 both ways, is relative to the spinner once the next call fits it in,
    // so the cross covers the spinner exactly.
    qnPlaceBox(lobby.cross, 0, 0, 1, 1, 29);
    qnPlaceBoxWithin(lobby.cross, lobby.spinner);
    lobby.fade = 1.0;
    lobby.face = LobbyFailed;
}

// The lobby.

static void changeName(Box*) {
    lobby.nameTyping->box->visible = true;
    qnActivateTypingBox(lobby.nameTyping);
}

static void showChosenName() {
    lobby.nameLabel->texture = whiteText(lobby.chosenName ? lobby.chosenName : "(using default name)");
}

void commitName(TypingBox* typing) {
    // An empty text is stored as null, which showChosenName shows as the default name and which is
    // sent with length 0.
    qnStrCopyInPlace(&lobby.chosenName, qnStrLen(typing->text) ? typing->text : nullptr);
    const uint64_t length = qnStrLen(lobby.chosenName);
    // One byte more than the name, with no terminator: "Anna" takes 5 bytes. The buffer is sized
    // at run time because the name's length has no fixed limit here.
    uint8_t* message = static_cast<uint8_t*>(qnAlloc(1 + length));
    sendLobbyMessage(message, encodeSetName(message, reinterpret_cast<const uint8_t*>(lobby.chosenName), length));
    std::free(message);
    typing->box->visible = false;
    showChosenName();
}

// Used around a match, when the widgets are hidden but kept. Showing them again does not reopen
// the name box; only "Change Name" does that.
void showLobby(bool visible) {
    lobby.scroll->shown = visible ? 1 : 0;
    scrApplyShown(lobby.scroll);
    lobby.backButton->visible = visible;
    lobby.changeNameButton->visible = visible;
    lobby.nameLabel->visible = visible;
    lobby.headerLine->visible = visible;
    if (!visible) {
        // Keys typed during a match must not go to a name box nobody sees.
        if (qnActiveTypingBox == lobby.nameTyping) qnDeactivateTypingBox();
        lobby.nameTyping->box->visible = false;
    }
}

static void setHandlers() {
    lobbyHandlers = {};
    lobbyHandlers.onPlayerName = handlePlayerName;
    lobbyHandlers.onInviteReceived = handleInviteReceived;
    lobbyHandlers.onPlayerJoined = handlePlayerJoined;
    lobbyHandlers.onPlayerLeft = handlePlayerLeft;
    lobbyHandlers.onPlayerStatus = handlePlayerStatus;
    lobbyHandlers.onMatchEnd = handleMatchEnd;
    lobbyHandlers.onTurn = handleTurn;
    lobbyHandlers.onCoinPlaced = handleCoinPlaced;
    lobbyHandlers.onMatchStart = handleMatchStart;
}

// Runs between two calls of serviceLobbyConnection, so no message is dispatched while the lobby is
// half built.
static void buildLobby() {
    destroyConnectingBoxes();

    buildOnlineMatch();
    lobby.inMatch = false;

    Box* area = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(area, 0.25, 0, 0.75, 1, 50);
    lobby.playersArea = area;

    lobby.backButton = createMenuButton("Back to Main Menu", 0.01, 0.94, 0.23, 0.05, 30, goBack);
    lobby.backFlag = 0;
    lobby.changeNameButton = createMenuButton("Change Name", 0.01, 0.01, 0.23, 0.05, 30, changeName);

    Box* nameBox = qnCreateBox(nullptr, nullptr);
    nameBox->fillColour = 0xff000000u;
    nameBox->borderColour = 0xffffffffu;
    qnPlaceBox(nameBox, 0.05, 0.45, 0.9, 0.1, 29);
    lobby.nameTyping = qnCreateTypingBox(nameBox, false);
    lobby.nameTyping->onCommit = commitName;
    nameBox->visible = false;

    lobby.nameLabel = qnCreateBox(whiteText("(using default name)"), nullptr);
    qnPlaceBox(lobby.nameLabel, 0, 0, 1, 0.0625, 40);
    lobby.headerLine = qnCreateBox(nullptr, nullptr);
    lobby.headerLine->borderColour = 0xff2f2f2fu;
    qnPlaceBox(lobby.headerLine, 0, 0.0625, 1, 0, 40);

    // The label takes the top of the area, the line lies under it, and the
    // list gets the rest.
    qnPlaceBoxWithin(lobby.headerLine, area);
    qnPlaceBoxWithin(lobby.nameLabel, area);
    // The label and the line are fitted in before the area shrinks, since their fractions refer to
    // its full height. With an area 800 high starting at 0, the label takes 50 and the list gets
    // 750, starting at 50.
    area->y += lobby.nameLabel->h;
    area->h -= lobby.nameLabel->h;

    lobby.scroll = scrCreateScroll(area, 20, 0.02);
    lobby.scroll->onUpdate = layoutPlayerRows;
    area->fillColour = 0x601f1f1fu;
    lobby.nameLabel->fillColour = 0x601f1f1fu;

    // Comes after the Scroll and the match's boxes are made, because the handlers use them without
    // checking for null.
    setHandlers();
    lobby.face = LobbyShown;
}

static void leaveLobbyShown() {
    destroyOnlineMatch();
    qnDestroyBox(lobby.changeNameButton);
    qnDestroyBox(lobby.backButton);
    qnDestroyBox(lobby.headerLine);
    qnDestroyBox(lobby.nameLabel);
    // The entries go while the Scroll still exists, because removePlayer takes each row out of it.
    qnListDestroyAll(&Players, [](void* entry) { removePlayer(static_cast<PlayerEntry*>(entry)); });
    scrDestroyScroll(lobby.scroll);
    qnDestroyTypingBox(lobby.nameTyping);
    lobbyHandlers = {};
    std::free(lobby.chosenName);
}

// One turn of each face's loop.

// Services the connection; false when the lobby is to be left because the
// server ended it.
static bool serviceLobby() {
    // Repeats until nothing is waiting, so all messages that have arrived are handled in the same
    // frame. The first round after a connect already dispatches to the lobby just built.
    for (;;) {
        switch (serviceLobbyConnection()) {
        case ServiceQuiet: return true;
        case ServiceConnected:
            // Events that came with the connection go to the lobby.
            if (lobby.face == LobbyConnecting) buildLobby();
            break;
        case ServiceDisconnected:
            // A disconnect in the lobby ends the screen, while one during connecting only changes
            // the face, so the player gets to read the failure.
            if (lobby.face == LobbyShown) return false;
            showFailure();
            return true;
        }
    }
}

static bool stepConnecting() {
    if (!screenStep(&lobby.cancelFlag)) return false;
    // Scaled by the frame's length, so the speed does not depend on the frame rate: a frame of
    // 0.02 seconds adds 7.2 degrees.
    lobby.spinner->angle += 360.0 * qnFrameTime();
    if (lobbyConnection.state == LinkFailed) {
        // The name did not resolve: there is nothing to service.
        showFailure();
        return true;
    }
    return serviceLobby();
}

// The connection is not serviced on this face; it stays until "Cancel" or a request to quit, even
// after the spinner has faded out.
static bool stepFailed() {
    if (!screenStep(&lobby.cancelFlag)) return false;
    lobby.fade -= qnFrameTime();
    lobby.spinner->textureMask = qnWithAlpha(lobby.spinner->textureMask, qnFractionToByte(lobby.fade));
    return true;
}

static bool stepShown() {
    if (!screenStep(&lobby.backFlag)) return false;
    // The banner and the coin advance before the connection is serviced, so a match start or coin
    // arriving in this frame begins to move in the next one.
    advanceBanner();
    advanceFallingCoin();
    return serviceLobby();
}

bool stepLobby() {
    switch (lobby.face) {
    case LobbyConnecting: return stepConnecting();
    case LobbyFailed: return stepFailed();
    default: return stepShown();
    }
}

// The boxes go first, then the connection. The final reset clears the pointers to what was
// destroyed and puts the face back to connecting.
void leaveLobby() {
    switch (lobby.face) {
    case LobbyConnecting: destroyConnectingBoxes(); break;
    case LobbyFailed:
        qnDestroyBox(lobby.cross);
        destroyConnectingBoxes();
        break;
    default: leaveLobbyShown(); break;
    }
    endLobbyConnection();
    lobby = {};
}

void runLobby() {
    startLobby();
    while (stepLobby()) {}
    leaveLobby();
}
