// Drives the lobby's state machine the way the ENet loop does (a peer map
// kept in step with the outputs, broadcasts to every connected peer) and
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

using Bytes = std::vector<uint8_t>;

struct ClientView {
    std::vector<Bytes> inbox;  // messages delivered and not taken yet
    std::set<PlayerId> known;  // players announced to it and not gone
    bool inMatch = false;
    bool turnSeen = false;
    Board board = {};  // the coins reported in its current match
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
    PlayerId connect();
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

private:
    void see(PlayerId to, const Bytes& m);
};
