// What the server holds back for one player whose connection has no room for
// more, in two classes, so that the answer to a player's own move never
// waits behind news of everybody else and news that is out of date before
// it leaves is never sent. No networking here: the ENet loop (lobby_host)
// asks whether a message must wait, holds it, and later takes the held
// messages one by one as room comes; tests and the fuzz target do the same.
//
// Its own messages: what concerns the player's match and its own actions
// (match start, turn, coin placed, match end, invitations to it), kept as
// bytes in the order they came, and sent before anything of the list.
//
// The player list's news: MsgPlayerJoined, MsgPlayerName, MsgPlayerStatus
// and MsgPlayerLeft about other players, kept as one entry per player they
// are about, in the order of that player's first news still held. An entry
// says which news is pending, not its bytes: the name is read from the lobby
// when the entry is sent, the status is the latest one held, so a newer name
// or status replaces an older one, and a player who joins and leaves while
// its join is still held is never announced. A player shown busy who is
// free for a moment and busy again before its status goes is not sent at
// all: a client has no invitation open with a player it shows busy (its
// button is hidden, and an invitation from the player while free would have
// taken the free status along ahead of it), so nothing of it would change.
// Back to free it is sent all the same: a busy player's invitations were
// withdrawn, and the status is what resets the client's buttons for it.
// (The client shows busy what the lobby reports free next: every
// MsgPlayerStatus the lobby broadcasts reports a change.)
//
// The order a client sees: everything about one player in the order it
// happened (a name and a status replaced by newer ones are skipped); joins
// in the lobby's join order; no message names a player before its join or
// after its leaving; the messages of a match in their order. An own message
// that names a player (MsgMatchStart's opponent, MsgInviteReceived's
// inviter) takes that player's held news along ahead of it, and with a held
// join the joins and leavings held ahead of it too (their names and statuses
// stay, in their places), so that the player is known, and its invitation
// is not reset by an older status behind it.
//
// The bound: a list entry exists only for a player present in the lobby,
// or one that left while the client knew it and whose leaving is held. The
// second kind all left after the last player announced to the client joined,
// and were present then, so there are at most as many as the lobby holds:
// at most 2 x (its players at most, computer players included) entries,
// each at most four messages (joined, name, status, left), whatever the
// churn. Own messages are bounded by the caller (LobbyMaxBacklog).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/messages.h"
#include "server/lobby.h"

enum OutboxClass : uint8_t {
    OutboxOwn,   // the player's match and own actions, kept as bytes
    OutboxList,  // news of the player list, kept one entry per player
};

// What an entry holds pending, as bits.
enum OutboxNews : uint8_t {
    NewsJoined = 1,      // MsgPlayerJoined
    NewsName = 2,        // MsgPlayerName, read from the lobby when sent
    NewsStatus = 4,      // MsgPlayerStatus with NewsBusy
    NewsLeft = 8,        // MsgPlayerLeft
    NewsBusy = 16,       // the status held: busy
    NewsNameLast = 32,   // the name changed after the status: it goes out second
    NewsShownBusy = 64,  // the client shows the player busy, as before its first status held
};

constexpr uint32_t OutboxNone = UINT32_MAX;  // no entry

struct OutboxEntry {
    PlayerId subject = 0;        // whom the news is about (0: a free slot)
    uint32_t prev = OutboxNone;  // the entry before it in order
    uint32_t next = OutboxNone;  // the entry after it in order, or the next free slot
    uint8_t news = 0;            // OutboxNews bits
};

struct Outbox {
    std::vector<uint8_t> own;          // own messages from ownStart on, each a length byte and its bytes
    size_t ownStart = 0;               // where the oldest own message starts
    size_t ownCount = 0;               // own messages held (list news moved ahead of one included)
    std::vector<OutboxEntry> entries;  // the list's entries, and free slots
    std::vector<uint32_t> index;       // from a subject to its entry: open addressing, slot + 1 (0: empty)
    uint32_t first = OutboxNone;       // the list's oldest entry
    uint32_t last = OutboxNone;        // its newest entry
    uint32_t freeSlot = OutboxNone;    // the first free slot of entries, chained through next
    size_t listCount = 0;              // entries in the list
};

// OutboxList for the news of the player list, OutboxOwn for everything else.
OutboxClass outboxClassOf(const uint8_t* message, size_t length);

bool outboxEmpty(const Outbox* box);
// Own messages plus list entries: what the bound above counts.
size_t outboxLength(const Outbox* box);

// Whether a message must be held rather than sent at once: something of its
// class (an own message: only own messages) is held before it, or it names a
// player whose news is held.
bool outboxMustWait(const Outbox* box, const uint8_t* message, size_t length);

// Holds a message the lobby sent to this player. Returns how many messages
// held before it were made needless (replaced, or about a player who is now
// never to be announced), the new one included when it is needless too.
size_t outboxHold(Outbox* box, const Lobby* lobby, const uint8_t* message, size_t length);

// The next message to send, written to out (room for LobbyMessageMax
// bytes), with its class. Returns its length, 0 when nothing is held. It
// stays held until outboxTake.
size_t outboxNext(Outbox* box, const Lobby* lobby, uint8_t* out, OutboxClass* cls);
// Removes the message outboxNext returned.
void outboxTake(Outbox* box);
