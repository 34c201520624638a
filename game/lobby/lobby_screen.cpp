/*
 * Runs one visit to the online game as a loop over three faces: connecting, failed and lobby
 * shown. startLobby asks for the connection, stepLobby takes one frame of the current face, and
 * leaveLobby destroys what that face built before ending the connection. The face changes when the
 * connection is made or fails. The cancel and back buttons only set flags in the shared lobby
 * object; screenStep gets the flag, and a step that answers false ends the loop.
 */
#include "game/lobby/lobby_screen.h"

#include <cstdlib>

#include "engine/addons/scroll/scroll.h"
#include "engine/base/memory.h"
#include "engine/base/text.h"
#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "engine/ui/typing_box.h"
#include "game/board/board_view.h"
#include "game/lobby/lobby_connection.h"
#include "game/lobby/lobby_link.h"
#include "game/lobby/online_match.h"
#include "game/lobby/player_list.h"
#include "game/platform/entry.h"
#include "game/ui/look_box.h"
#include "game/ui/menu_button.h"
#include "game/ui/screen.h"

LobbyScreen lobby;

static void cancel(Box*) { lobby.cancelFlag = 1; }
static void goBack(Box*) { lobby.backFlag = 1; }

// The connecting screen.

void startLobby() {
    lobby = {};
    // This may already end in LinkFailed, for example with an empty host name. The connecting
    // boxes are made all the same, and the first stepConnecting turns them into the failure
    // screen.
    startLobbyConnection(lobbyHost);

    lobby.statusText = qnCreateBox(labelText(ConnectingText), nullptr);
    placeBox(lobby.statusText, StatusPlace);
    lobby.spinner = qnCreateBox(qnLoadImage(SpinnerImage), nullptr);
    placeBox(lobby.spinner, SpinnerPlace);
    qnRotateBox(lobby.spinner, true, 0, true, 0, 0);
    lobby.cancelButton = createMenuButton(CancelButton, cancel);
    lobby.cancelFlag = 0;
    lobby.face = LobbyConnecting;
}

static void destroyConnectingBoxes() {
    qnDestroyBox(lobby.spinner);
    qnDestroyBox(lobby.statusText);
    qnDestroyBox(lobby.cancelButton);
    lobby.spinner = lobby.statusText = lobby.cancelButton = nullptr;
}

// Builds on the connecting boxes: the status text changes in place and the cross is placed within
// the spinner, so both must still exist.
static void showFailure() {
    lobby.statusText->texture = labelText(FailureText, FailureColour);
    lobby.cross = qnCreateBox(labelText(CrossText, FailureColour), nullptr);
    placeBox(lobby.cross, CrossPlace);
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
    lobby.nameLabel->texture = labelText(lobby.chosenName ? lobby.chosenName : DefaultNameText);
}

void commitName(TypingBox* typing) {
    // An empty entry is stored as null, which makes showChosenName fall back to DefaultNameText.
    qnStrCopyInPlace(&lobby.chosenName, qnStrLen(typing->text) ? typing->text : nullptr);
    const uint64_t length = qnStrLen(lobby.chosenName);
    // One byte longer than the name. The send copies the bytes into a packet, so the buffer can be
    // freed straight after it.
    uint8_t* message = static_cast<uint8_t*>(qnAlloc(1 + length));
    sendLobbyMessage(message, encodeSetName(message, reinterpret_cast<const uint8_t*>(lobby.chosenName), length));
    std::free(message);
    typing->box->visible = false;
    showChosenName();
}

static void setHandlers() {
    lobbyLink.lobbyHandlers = {
        .context = &lobby,
        .onPlayerName = handlePlayerName,
        .onInviteReceived = handleInviteReceived,
        .onPlayerJoined = handlePlayerJoined,
        .onPlayerLeft = handlePlayerLeft,
        .onPlayerStatus = handlePlayerStatus,
        .onMatchEnd = handleMatchEnd,
        .onTurn = handleTurn,
        .onCoinPlaced = handleCoinPlaced,
        .onMatchStart = handleMatchStart,
    };
}

static void buildLobby() {
    destroyConnectingBoxes();

    buildOnlineMatch(&lobby);
    lobby.inMatch = false;

    Box* area = qnCreateBox(nullptr, nullptr);
    placeBox(area, PlayerListPlace);
    lobby.playersArea = area;

    lobby.backButton = createMenuButton(LobbyBackButton, goBack);
    lobby.backFlag = 0;
    lobby.changeNameButton = createMenuButton(ChangeNameButton, changeName);

    Box* nameBox = qnCreateBox(nullptr, nullptr);
    nameBox->fillColour = NameBoxFill;
    nameBox->borderColour = NameBoxOutline;
    placeBox(nameBox, NameBoxPlace);
    lobby.nameTyping = qnCreateTypingBox(nameBox, false);
    lobby.nameTyping->onCommit = commitName;
    nameBox->visible = false;

    lobby.nameLabel = qnCreateBox(labelText(DefaultNameText), nullptr);
    placeBox(lobby.nameLabel, NameLabelPlace);
    lobby.headerLine = qnCreateBox(nullptr, nullptr);
    lobby.headerLine->borderColour = HeaderLine;
    placeBox(lobby.headerLine, HeaderLinePlace);

    // The label takes the top of the area, the line lies under it, and the
    // list gets the rest.
    qnPlaceBoxWithin(lobby.headerLine, area);
    qnPlaceBoxWithin(lobby.nameLabel, area);
    // Taking the same height off h as is added to y keeps the lower edge in place: y 0.2 and h 0.6
    // with a label of 0.1 become 0.3 and 0.5. The label and the line must be placed before this,
    // within the full area, and the scroll made after it.
    area->y += lobby.nameLabel->h;
    area->h -= lobby.nameLabel->h;

    lobby.scroll = scrCreateScroll(area, PlayerRowsShown, PlayerListBarWidth);
    lobby.scroll->onUpdate = layoutPlayerRows;
    area->fillColour = ListShade;
    lobby.nameLabel->fillColour = ListShade;

    // Set once the boxes are built, and before serviceLobby asks for the next event, so that no
    // message is handled by a half-built lobby.
    setHandlers();
    lobby.face = LobbyShown;
}

static void leaveLobbyShown() {
    destroyOnlineMatch();
    qnDestroyBox(lobby.changeNameButton);
    qnDestroyBox(lobby.backButton);
    qnDestroyBox(lobby.headerLine);
    qnDestroyBox(lobby.nameLabel);
    // Removing an entry needs lobby.scroll, so the list is emptied before the scroll is destroyed.
    qnListDestroyAll(&Players, [](void* entry) { removePlayer(lobby.scroll, static_cast<PlayerEntry*>(entry)); });
    scrDestroyScroll(lobby.scroll);
    qnDestroyTypingBox(lobby.nameTyping);
    // lobbyLink outlives the visit, so its handlers are unset along with the boxes.
    lobbyLink.lobbyHandlers = {};
    std::free(lobby.chosenName);
}

// One turn of each face's loop.

// Services the connection; false when the lobby is to be left because the
// server ended it.
static bool serviceLobby() {
    for (;;) {
        switch (serviceLobbyConnection()) {
        case ServiceQuiet: return true;
        case ServiceConnected:
            // Events that came with the connection go to the lobby.
            if (lobby.face == LobbyConnecting) buildLobby();
            break;
        case ServiceDisconnected:
            // Only a lobby already shown is left at once. While connecting, the loss becomes the
            // failure screen, which stays until the player cancels.
            if (lobby.face == LobbyShown) return false;
            showFailure();
            return true;
        }
    }
}

static bool stepConnecting() {
    if (!screenStep(&lobby.cancelFlag)) return false;
    // One full turn per second at any frame rate: a frame of 0.05 seconds adds 18.
    lobby.spinner->angle += 360.0 * qnFrameTime();
    if (lobbyConnection.state == LinkFailed) {
        // The name did not resolve: there is nothing to service.
        showFailure();
        return true;
    }
    return serviceLobby();
}

static bool stepFailed() {
    if (!screenStep(&lobby.cancelFlag)) return false;
    // The spinner fades out over one second: after 0.25 seconds fade is 0.75. The connection is
    // not serviced on this face.
    lobby.fade -= qnFrameTime();
    lobby.spinner->textureMask = qnWithAlpha(lobby.spinner->textureMask, qnFractionToByte(lobby.fade));
    return true;
}

static bool stepShown() {
    if (!screenStep(&lobby.backFlag)) return false;
    advanceBanner();
    advanceFallingCoin();
    // Serviced after the fall step, so a coin added by a message in this frame starts to move in
    // the next.
    return serviceLobby();
}

bool stepLobby() {
    switch (lobby.face) {
    case LobbyConnecting: return stepConnecting();
    case LobbyFailed: return stepFailed();
    case LobbyShown: break;
    }
    return stepShown();
}

void leaveLobby() {
    // The failed face still has the connecting boxes, because showFailure only adds the cross to
    // them.
    switch (lobby.face) {
    case LobbyConnecting: destroyConnectingBoxes(); break;
    case LobbyFailed:
        qnDestroyBox(lobby.cross);
        destroyConnectingBoxes();
        break;
    case LobbyShown: leaveLobbyShown(); break;
    }
    endLobbyConnection();
    // lobby still holds pointers to destroyed boxes and the freed name, so all of it is reset.
    lobby = {};
}

void runLobby() {
    startLobby();
    while (stepLobby()) {}
    leaveLobby();
}
