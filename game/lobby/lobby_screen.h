// The online screen: connects to lobbyHost behind a connecting screen with
// a spinner, shows a failure screen when no connection can be made, and
// once connected shows the lobby (the players present, invitations, the
// shown name) in which online matches are played. Every way out returns to
// the main menu.
#pragma once
#include "game/lobby/lobby_screen_state.h"

// Global because the screen's button clicks and the name box's commit get
// only their box.
extern LobbyScreen lobby;

// The whole screen: start, step until it ends, leave.
void runLobby();

// The screen in three steps, for whoever drives frames itself.
// Starts the connection to lobbyHost and shows the connecting screen.
void startLobby();
// One turn of the loop of whichever face is shown: a frame, then that
// face's own work (spinner, fade, banner, falling coin, servicing the
// connection). False when the screen is to be left: quit requested,
// "Cancel", "Back to Main Menu", or the server ending the connection.
bool stepLobby();
// Destroys whatever the screen shows and ends the connection: with a
// disconnect when the client leaves, without one after a failure or the
// server's own disconnect.
void leaveLobby();

// The name box's commit (Return or keypad Enter): the typed text becomes
// the chosen name (none when empty) and is sent to the server as it is.
void commitName(TypingBox* typing);
