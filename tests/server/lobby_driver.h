// Drives the lobby's state machine the way the ENet loop does (a peer map
// kept in step with the outputs, broadcasts to every connected peer, and an
// outbox for each peer that holds what its connection has no room for) and
// models what each client sees, recording the first message that a real
// client could not make sense of. Used by the unit tests and the fuzz target.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "rules/board.h"
#include "server/lobby.h"
#include "server/outbox.h"

using Bytes = std::vector<uint8_t>;

// How much a client's connection takes at once, as the ENet loop's room in
// flight decides: everything, its own messages only (the room the list's
// news may not fill), or nothing (held until released).
enum ClientRoom : uint8_t { RoomAll, RoomOwn, RoomNone };

// A player as a client's list shows it.
struct ListedPlayer {
    PlayerId id = 0;    // as announced
    std::string name;   // empty: the default name
    bool busy = false;  // the latest status heard
};

struct ClientView {
    std::vector<Bytes> inbox;        // messages delivered and not taken yet
    std::set<PlayerId> known;        // players announced to it and not gone
    std::map<PlayerId, bool> shown;  // statuses it was told (busy), by player
    std::vector<ListedPlayer> list;  // its player list, in the order players were announced
    std::set<PlayerId> invitedBy;    // invitation buttons showing "received" (a status or a match resets them)
    PlayerId lastJoined = 0;         // the latest player announced to it
    bool inMatch = false;
    bool turnSeen = false;
    Board board = {};           // the coins reported in its current match
    ClientRoom room = RoomAll;  // what its connection takes at once
    Outbox outbox;              // what waits for room
};

struct LobbyDriver {
    Lobby lobby;
    double now = 0;
    std::map<PlayerId, ClientView> clients;  // connected, as the host's peer map
    std::set<PlayerId> computers;            // computer players: in the lobby with no peer
    // Takes the messages for computer players, as the host hands them over
    // (null: they are dropped).
    std::function<void(PlayerId, const Bytes&)> toComputer;
    std::vector<PlayerId> kicked;  // disconnected by the lobby
    std::vector<std::string> log;
    std::string fault;  // first fault a client model saw; empty: none

    LobbyDriver();
    // A client connects; its connection takes room at once from the start.
    PlayerId connect(ClientRoom room = RoomAll);
    PlayerId addComputer(const std::string& name);
    // A message from a client or a computer player.
    void send(PlayerId id, const Bytes& bytes);
    void disconnect(PlayerId id);
    // Runs the move clock at now, as the host does every round: the matches
    // whose player to move ran out of time end.
    void runClock();
    // Takes the messages delivered to id so far.
    std::vector<Bytes> take(PlayerId id);
    // Delivers what the lobby put out since, after a test drove it directly.
    void deliver();
    // Sets how much id's connection takes at once from now on.
    void setRoom(PlayerId id, ClientRoom room);
    // Lets up to count of id's held messages through, its own first, as
    // acknowledgements making room would. Returns how many went.
    size_t release(PlayerId id, size_t count = SIZE_MAX);
    // What id's list should show: every other player present, in id order
    // (which is join order), with its name and status as the lobby has them.
    std::vector<ListedPlayer> serverList(PlayerId id) const;
    // Empty when id's list, and its invitations, are what the lobby holds;
    // else what differs.
    std::string listFault(PlayerId id) const;
    uint64_t superseded = 0;  // held messages the outboxes found out of date

private:
    std::map<PlayerId, bool> statuses;  // the status the lobby announced last, by player (busy)
    void announced(const uint8_t* message, size_t length);
    void post(PlayerId to, const uint8_t* bytes, size_t length);
    void see(PlayerId to, const Bytes& m);
};
