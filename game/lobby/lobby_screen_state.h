// The lobby screen's record, and the lobby's widgets shown or hidden. The
// parts the screen is made of, the player list and the online match, get a
// pointer to it (the lobby handlers' context, the result box's userData) and
// include this, never the screen itself, which includes them.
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

// The screen a context stands for: the lobby handlers' context and the
// result box's userData.
inline LobbyScreen* lobbyScreenOf(void* context) { return static_cast<LobbyScreen*>(context); }

// Shows or hides the lobby's widgets (the player list and its rows, "Back
// to Main Menu", "Change Name", the name label and the header line); hiding
// also hides the name box and ends typing in it.
void showLobby(LobbyScreen* screen, bool visible);
