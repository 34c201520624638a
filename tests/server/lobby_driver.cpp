#include "tests/server/lobby_driver.h"

#include <cstdio>

#include "protocol/messages.h"

static void keepLine(void* user, const char* line) { static_cast<LobbyDriver*>(user)->log.push_back(line); }

LobbyDriver::LobbyDriver() {
    lobby.log = keepLine;
    lobby.logUser = this;
}

PlayerId LobbyDriver::connect() {
    const PlayerId id = lobbyConnect(&lobby, now, "test");
    if (id) clients[id];
    deliver();
    return id;
}

PlayerId LobbyDriver::addComputer(const std::string& name) {
    const PlayerId id = lobbyAddComputer(&lobby, name);
    if (id) computers.insert(id);
    deliver();
    return id;
}

void LobbyDriver::send(PlayerId id, const Bytes& bytes) {
    if (!clients.count(id) && !computers.count(id)) return;
    lobbyReceive(&lobby, id, bytes.data(), bytes.size(), now);
    deliver();
}

void LobbyDriver::disconnect(PlayerId id) {
    if (!clients.erase(id)) return;
    lobbyDisconnect(&lobby, id);
    deliver();
}

void LobbyDriver::runClock() {
    lobbyEndOverdueMatches(&lobby, now);
    deliver();
}

std::vector<Bytes> LobbyDriver::take(PlayerId id) {
    std::vector<Bytes> got;
    auto it = clients.find(id);
    if (it != clients.end()) got.swap(it->second.inbox);
    return got;
}

void LobbyDriver::deliver() {
    for (const LobbyOutput& o : lobby.out) {
        const Bytes m(lobby.outBytes.begin() + o.offset, lobby.outBytes.begin() + o.offset + o.length);
        switch (o.kind) {
        case OutSend:
            if (clients.count(o.player)) see(o.player, m);
            else if (toComputer && computers.count(o.player)) toComputer(o.player, m);
            break;
        case OutBroadcast:
            for (auto& [id, view] : clients)
                if (id != o.player) see(id, m);
            break;
        case OutDisconnect:
            if (clients.erase(o.player)) kicked.push_back(o.player);
            break;
        }
    }
    lobbyClearOutput(&lobby);
}

void LobbyDriver::see(PlayerId to, const Bytes& m) {
    ClientView& v = clients[to];
    v.inbox.push_back(m);
    if (!fault.empty()) return;
    char why[128] = "";
    const PlayerId id = m.size() >= 5 ? readPlayerId(m.data() + 1) : 0;
    auto mustKnow = [&](PlayerId who) {
        if (!v.known.count(who)) snprintf(why, sizeof why, "#%u told of #%u before it joined", to, who);
    };
    switch (m.empty() ? 255 : m[0]) {
    case MsgPlayerJoined:
        if (id == to) snprintf(why, sizeof why, "#%u announced to itself", to);
        else if (!v.known.insert(id).second) snprintf(why, sizeof why, "#%u told twice of #%u", to, id);
        break;
    case MsgPlayerLeft:
        mustKnow(id);
        v.known.erase(id);
        break;
    case MsgPlayerName:
    case MsgInviteReceived:
    case MsgPlayerStatus: mustKnow(id); break;
    case MsgMatchStart:
        if (v.inMatch) snprintf(why, sizeof why, "#%u starts a match while in one", to);
        mustKnow(readPlayerId(m.data() + 2));
        v.inMatch = true;
        v.turnSeen = false;
        v.board = {};
        break;
    case MsgTurn:
        if (!v.inMatch) snprintf(why, sizeof why, "#%u told of a turn outside a match", to);
        v.turnSeen = true;
        break;
    case MsgCoinPlaced:
        if (!v.inMatch || !v.turnSeen) snprintf(why, sizeof why, "#%u told of a coin outside a match", to);
        else if (m[1] >= BoardColumns || lowestEmptyRow(&v.board, m[1]) != m[2])
            snprintf(why, sizeof why, "#%u told of a coin at %u,%u, not the lowest free row", to, m[1], m[2]);
        else dropIntoColumn(&v.board, m[1], m[3] ? CellBlue : CellRed);
        break;
    case MsgMatchEnd:
        if (!v.inMatch) snprintf(why, sizeof why, "#%u told of a match end outside a match", to);
        v.inMatch = false;
        break;
    default: snprintf(why, sizeof why, "#%u sent a message of unknown type", to);
    }
    fault = why;
}
