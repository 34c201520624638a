// The lobby's list of players: one entry per player the server announced,
// in order of announcement, each a row of the lobby's Scroll with the
// player's name and an invitation button. Only the server's messages add,
// remove and change entries.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/base/list.h"
#include "protocol/messages.h"

struct Box;
struct Scroll;

struct PlayerEntry {
    PlayerId id = 0;           // the server's number for the player
    char* name = nullptr;      // owned; "User #<id>" until the server names the player
    Box* nameBox = nullptr;    // the name in white; half transparent while busy
    Box* inviteBox = nullptr;  // the invitation button
    bool busy = false;         // in a match: no invitation can be sent
    int64_t listIndex = 0;     // kept by Players
    Box* rowBox = nullptr;     // the entry's row in the lobby's Scroll
};

// "Players": ordered, index field listIndex. Global because the Scroll's
// onUpdate (layoutPlayerRows) gets only the Scroll to find it by.
extern List Players;

// A new entry at the end of the list, named "User #<id>", not busy, with
// "Invite?", its row added to rows (the lobby's Scroll). A second
// announcement of an id makes a second entry.
PlayerEntry* addPlayer(Scroll* rows, PlayerId id);
// Frees the entry and its boxes and removes its row from rows.
void removePlayer(Scroll* rows, PlayerEntry* entry);
// The first entry with that id, or null.
PlayerEntry* findPlayerById(PlayerId id);

// The invitation button's three states.
void setInviteOffer(Box* inviteBox);     // "Invite?": a click invites the player
void setInviteSent(Box* inviteBox);      // "Invite Sent": takes no clicks
void setInviteReceived(Box* inviteBox);  // "Invite Received": a click accepts

// The Scroll's onUpdate: puts each entry's name and button into its row and
// gives them the row's visibility (the button only while not busy).
void layoutPlayerRows(Scroll* scroll);

// Handlers of the server's messages about players (see LobbyHandlers);
// context is the LobbyScreen (lobby_screen_state.h) that shows the list.
// Messages about ids not in the list change nothing.
void handlePlayerJoined(void* context, PlayerId id);
void handlePlayerLeft(void* context, PlayerId id);
void handlePlayerName(void* context, PlayerId id, const uint8_t* name, size_t nameLength);
void handlePlayerStatus(void* context, PlayerId id, bool busy);
void handleInviteReceived(void* context, PlayerId inviter);
