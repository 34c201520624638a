// The online screen: connects to lobbyHost behind a connecting screen with
// a spinner, shows a failure screen when no connection can be made, and
// once connected shows the lobby (the players present, invitations, the
// shown name) in which online matches are played. Every way out returns to
// the main menu.
#pragma once
#include <cstdint>

struct Box;
struct Scroll;
struct TypingBox;

// Which of its three faces the screen shows.
enum LobbyFace : uint8_t { LobbyConnecting = 0, LobbyFailed = 1, LobbyShown = 2 };

struct LobbyScreen {
    LobbyFace face = LobbyConnecting;  // the face shown
    uint8_t cancelFlag = 0;            // "Cancel" on the connecting and failure screens
    uint8_t backFlag = 0;              // "Back to Main Menu" in the lobby

    // Connecting and failure screens.
    Box* statusText = nullptr;    // "Connecting to lobby server...", then "Unable to connect."
    Box* spinner = nullptr;       // turns while the connection is made; fades once it failed
    Box* cancelButton = nullptr;  // "Cancel": back to the main menu
    Box* cross = nullptr;         // the red "X" over the spinner once the connection failed
    double fade = 0.0;            // the failed spinner's opacity, 1 down to 0 in a second

    // The lobby.
    Box* playersArea = nullptr;       // the list's area, below the shown name
    Box* backButton = nullptr;        // "Back to Main Menu"
    Box* changeNameButton = nullptr;  // "Change Name": opens the name box
    TypingBox* nameTyping = nullptr;  // on the name box, where a new name is typed
    Box* nameLabel = nullptr;         // the shown name, or "(using default name)"
    Box* headerLine = nullptr;        // the line under the shown name
    Scroll* scroll = nullptr;         // one row per entry of Players, 20 shown at once
    char* chosenName = nullptr;       // last confirmed name; null: the server's default
    bool inMatch = false;             // an online match is on the screen
};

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
// Shows or hides the lobby's widgets (the player list and its rows, "Back
// to Main Menu", "Change Name", the name label and the header line); hiding
// also hides the name box and ends typing in it.
void showLobby(bool visible);
