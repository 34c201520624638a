// Stand-in until the online lobby lands: the main menu's online choice
// returns to the menu at once. Replace this file wholesale.
#include "game/lobby_screen.h"

void runLobby() {}
