#include "tests/server/lobby_driver.h"

#include <cstdio>

#include "protocol/messages.h"

static void keepLine(void* user, const char* line) { static_cast<LobbyDriver*>(user)->log.push_back(line); }

LobbyDriver::LobbyDriver() {
    lobby.log = keepLine;
    lobby.logUser = this;
}

PlayerId LobbyDriver::connect(ClientRoom room) {
    const PlayerId id = lobbyConnect(&lobby, now, "test");
    if (id) clients[id].room = room;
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
        const uint8_t* bytes = lobby.outBytes.data() + o.offset;
        switch (o.kind) {
        case OutSend:
            if (clients.count(o.player)) post(o.player, bytes, o.length);
            else if (toComputer && computers.count(o.player)) toComputer(o.player, Bytes(bytes, bytes + o.length));
            break;
        case OutBroadcast:
            announced(bytes, o.length);
            for (auto& [id, view] : clients)
                if (id != o.player) post(id, bytes, o.length);
            break;
        case OutDisconnect:
            if (clients.erase(o.player)) kicked.push_back(o.player);
            break;
        }
    }
    lobbyClearOutput(&lobby);
}

// Every status the lobby broadcasts reports a change of the player's
// state: an outbox relies on it to know what a client shows.
void LobbyDriver::announced(const uint8_t* m, size_t n) {
    if (n < 5 || !fault.empty()) return;
    const PlayerId id = readPlayerId(m + 1);
    if (m[0] == MsgPlayerJoined) statuses[id] = false;
    if (m[0] != MsgPlayerStatus || n < 6) return;
    const bool busy = m[5] != 0;
    auto it = statuses.find(id);
    if (it != statuses.end() && it->second == busy) {
        char why[96];
        snprintf(why, sizeof why, "the lobby announced #%u %s again", id, busy ? "busy" : "free");
        fault = why;
    }
    statuses[id] = busy;
}

// As the ENet loop's sendOrHold: at once when nothing held must go first
// and the connection has room, else into the outbox.
void LobbyDriver::post(PlayerId to, const uint8_t* bytes, size_t length) {
    ClientView& v = clients[to];
    const bool room = v.room == RoomAll || (v.room == RoomOwn && outboxClassOf(bytes, length) == OutboxOwn);
    if (room && !outboxMustWait(&v.outbox, bytes, length)) see(to, Bytes(bytes, bytes + length));
    else superseded += outboxHold(&v.outbox, &lobby, bytes, length);
}

void LobbyDriver::setRoom(PlayerId id, ClientRoom room) {
    auto it = clients.find(id);
    if (it != clients.end()) it->second.room = room;
}

size_t LobbyDriver::release(PlayerId id, size_t count) {
    auto it = clients.find(id);
    if (it == clients.end()) return 0;
    size_t sent = 0;
    uint8_t m[LobbyMessageMax];
    OutboxClass cls;
    for (size_t n; sent < count && (n = outboxNext(&it->second.outbox, &lobby, m, &cls)); sent++) {
        see(id, Bytes(m, m + n));
        outboxTake(&it->second.outbox);
    }
    return sent;
}

std::vector<ListedPlayer> LobbyDriver::serverList(PlayerId id) const {
    std::vector<ListedPlayer> list;
    for (const auto& [other, p] : lobby.players)
        if (other != id) list.push_back({.id = other, .name = p.name, .busy = p.opponent != 0});
    return list;
}

std::string LobbyDriver::listFault(PlayerId id) const {
    auto it = clients.find(id);
    if (it == clients.end()) return "no such client";
    const ClientView& v = it->second;
    const std::vector<ListedPlayer> want = serverList(id);
    char why[160] = "";
    if (v.list.size() != want.size())
        snprintf(why, sizeof why, "#%u lists %zu players, the lobby holds %zu others", id, v.list.size(), want.size());
    for (size_t i = 0; !*why && i < want.size(); i++) {
        const ListedPlayer& got = v.list[i];
        if (got.id != want[i].id) snprintf(why, sizeof why, "#%u lists #%u where #%u belongs", id, got.id, want[i].id);
        else if (got.name != want[i].name)
            snprintf(why, sizeof why, "#%u shows #%u as \"%s\", not \"%s\"", id, got.id, got.name.c_str(),
                     want[i].name.c_str());
        else if (got.busy != want[i].busy)
            snprintf(why, sizeof why, "#%u shows #%u %s", id, got.id, got.busy ? "busy" : "free");
    }
    const auto& held = lobby.players.at(id).invitedBy;
    if (!*why && v.invitedBy != std::set<PlayerId>(held.begin(), held.end()))
        snprintf(why, sizeof why, "#%u shows %zu invitations received, the lobby holds %zu", id, v.invitedBy.size(),
                 held.size());
    return why;
}

void LobbyDriver::see(PlayerId to, const Bytes& m) {
    ClientView& v = clients[to];
    v.inbox.push_back(m);
    const PlayerId id = m.size() >= 5 ? readPlayerId(m.data() + 1) : 0;
    auto listed = [&](PlayerId who) {
        for (ListedPlayer& p : v.list)
            if (p.id == who) return &p;
        return static_cast<ListedPlayer*>(nullptr);
    };
    // The client's list, as the game keeps it.
    switch (m.empty() ? 255 : m[0]) {
    case MsgPlayerJoined: v.list.push_back({.id = id, .name = "", .busy = false}); break;
    case MsgPlayerLeft:
        std::erase_if(v.list, [&](const ListedPlayer& p) { return p.id == id; });
        v.invitedBy.erase(id);
        break;
    case MsgPlayerName:
        if (ListedPlayer* p = listed(id)) p->name.assign(m.begin() + 5, m.end());
        break;
    case MsgPlayerStatus:
        if (ListedPlayer* p = listed(id)) p->busy = m.size() > 5 && m[5];
        v.invitedBy.erase(id);
        break;
    case MsgInviteReceived:
        if (listed(id)) v.invitedBy.insert(id);
        break;
    case MsgMatchStart: v.invitedBy.clear(); break;
    }
    if (!fault.empty()) return;
    char why[128] = "";
    auto mustKnow = [&](PlayerId who) {
        if (!v.known.count(who)) snprintf(why, sizeof why, "#%u told of #%u before it joined", to, who);
    };
    switch (m.empty() ? 255 : m[0]) {
    case MsgPlayerJoined:
        if (id == to) snprintf(why, sizeof why, "#%u announced to itself", to);
        else if (!v.known.insert(id).second) snprintf(why, sizeof why, "#%u told twice of #%u", to, id);
        else if (id < v.lastJoined) snprintf(why, sizeof why, "#%u told of #%u after #%u", to, id, v.lastJoined);
        v.lastJoined = id;
        break;
    case MsgPlayerLeft:
        mustKnow(id);
        v.known.erase(id);
        v.shown.erase(id);
        break;
    case MsgPlayerStatus:
        mustKnow(id);
        // A status free again may come twice (it resets invitations), one
        // busy again never does: an outbox skips a moment of freedom.
        if (v.shown.count(id) && v.shown[id] && m.size() > 5 && m[5])
            snprintf(why, sizeof why, "#%u told #%u is busy, which it already shows", to, id);
        v.shown[id] = m.size() > 5 && m[5];
        break;
    case MsgPlayerName:
    case MsgInviteReceived: mustKnow(id); break;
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
