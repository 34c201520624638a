// The online lobby: connects to lobbyHost, lists the players, plays online
// matches, and returns to the main menu when the player leaves or quits.
#pragma once

void runLobby();
