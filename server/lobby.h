// The lobby's rules as a state machine with no networking in it: events go in
// (a peer connects, sends a message, disconnects), messages to send come out.
// The ENet loop around it (lobby_host) maps player ids to peers; tests and
// the fuzz target drive it directly. Time is passed in, never read here.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/protocol.h"
#include "game/rules.h"

// The message-rate budget of every peer: a bucket of budgetBurst messages
// refilled at budgetPerSecond. A message over budget is dropped; a peer that
// runs floodDebt messages into debt is disconnected. Name changes are sent
// to everybody, so they cost nameCost messages.
struct LobbyLimits {
    double budgetBurst = 40;
    double budgetPerSecond = 20;
    double nameCost = 4;
    double floodDebt = 200;
    size_t maxOpenInvites = 256;  // invitations one player may have out
};

enum LobbyOutputKind : uint8_t {
    OutSend,        // to player
    OutBroadcast,   // to every player but player (0: to everybody)
    OutDisconnect,  // drop player's connection (it has already left the lobby)
};

struct LobbyOutput {
    LobbyOutputKind kind;
    PlayerId player;
    uint32_t offset, length;  // the message, in Lobby::outBytes
};

struct LobbyMatch {
    PlayerId red, blue;
    Board board;
    bool blueToMove;
    int moves;
};

struct LobbyPlayer {
    PlayerId id;
    std::string name;                        // empty: the default name
    PlayerId opponent = 0;                   // 0: free
    std::unordered_set<PlayerId> invited;    // open invitations it sent
    std::unordered_set<PlayerId> invitedBy;  // open invitations it received
    double budget = 0, budgetTime = 0;
    bool overBudget = false;
    uint64_t dropped = 0;  // messages dropped in the current over-budget spell
};

struct LobbyStats {
    uint64_t joins, leaves, matchesStarted, matchesEnded, moves, ignored, dropped, kicked;
};

struct Lobby {
    LobbyLimits limits;
    PlayerId nextId = 1;                               // ids start at 1 and are never reused
    std::map<PlayerId, LobbyPlayer> players;           // by id, which is join order
    std::unordered_map<PlayerId, LobbyMatch> matches;  // by the red player's id
    LobbyStats stats = {};
    // Output of the events since the last lobbyClearOutput, in order.
    std::vector<LobbyOutput> out;
    std::vector<uint8_t> outBytes;
    // One line per event (no newline); null: no log.
    void (*log)(void* user, const char* line) = nullptr;
    void* logUser = nullptr;
};

// A peer connected: returns its new id, or 0 when ids have run out (then
// the caller should drop the connection). from names it in the log.
PlayerId lobbyConnect(Lobby* lobby, double now, const char* from);
// A message from a player; unknown ids are ignored.
void lobbyReceive(Lobby* lobby, PlayerId id, const uint8_t* data, size_t size, double now);
// A player's connection ended; unknown ids are ignored.
void lobbyDisconnect(Lobby* lobby, PlayerId id);
void lobbyClearOutput(Lobby* lobby);

// Checks the lobby's invariants (a player is in at most one match, both
// players of a match are busy and exist, invitations are recorded on both
// sides and only between free players). Returns an empty text when they
// hold, else what is wrong.
std::string lobbyCheck(const Lobby* lobby);
