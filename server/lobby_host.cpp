#include "server/lobby_host.h"

#include <enet/enet.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/score_book.h"
#include "server/admission.h"
#include "server/bots.h"
#include "server/clock.h"
#include "server/datagram.h"
#include "server/lobby.h"
#include "server/log_line.h"
#include "server/outbox.h"

namespace {

static_assert(LobbyMessageMax <= UINT8_MAX, "a held message's length fits the outbox's length byte");

// A connected player's peer and the messages held back for it.
struct Link {
    ENetPeer* peer = nullptr;  // its data holds the player's id
    Outbox outbox;             // messages waiting for room: its own first, then the list's news
    uint32_t handedBytes = 0;  // handed to ENet since its last send
    bool touched = false;      // in Host::touched
    bool listBatch = false;    // the list's news is being handed over, as room allows, until none is held
    double listBatchAt = -1;   // when the latest batch of the list's news began
};

// What the outboxes held, for the stop line.
struct HeldStats {
    size_t longest = 0;       // the longest outbox of any player so far: own messages and list entries
    size_t longestOwn = 0;    // of which own messages (list news moved ahead of one included)
    size_t listBound = 0;     // list entries one outbox can hold at most: twice the players the lobby can hold
    uint64_t superseded = 0;  // held messages never sent, being out of date before they left
};

// The connection request let through last, until ENet has given it a peer
// or refused it.
struct Admitted {
    bool waiting = false;      // one is waiting to be looked for
    ENetAddress address = {};  // where it came from
    uint32_t connectId = 0;    // its handshake's id, as ENet keeps it
};

// Packets of the list's news handed over in the current round, by what they
// say: the batches that go in one round mostly carry the same news, and share
// one packet, whose holders ENet counts. The table holds a reference of its
// own until the round ends, so that a peer dropped meanwhile cannot free a
// packet it lists.
struct SharedPackets {
    static constexpr size_t Slots = 4096;                       // a power of two; half of them are ever used
    std::vector<uint64_t> keys = std::vector<uint64_t>(Slots);  // what the packet says (0: an empty slot)
    std::vector<ENetPacket*> packets = std::vector<ENetPacket*>(Slots);
    std::vector<uint32_t> used;  // the slots taken this round
};

// Where the loop's time went, for the stop line.
struct RoundStats {
    uint64_t rounds = 0;   // rounds served
    double longest = 0;    // seconds of the longest round
    double reading = 0;    // seconds spent reading and handling what came (ENet's service and the lobby)
    double releasing = 0;  // seconds spent handing held messages over
    double sending = 0;    // seconds spent in ENet's sending
};

struct Host {
    ENetHost* enet = nullptr;                  // the listening host
    Lobby lobby;                               // the rules, fed with the host's events
    LobbyBots bots;                            // the computer players, fed with their messages
    Admission admission;                       // who may connect, decided before ENet gives a request a peer
    Admitted admitted;                         // the request let through last
    std::vector<size_t> givenUp;               // scratch list of handshakes to give up
    std::unordered_map<PlayerId, Link> links;  // every connected player
    std::vector<PlayerId> touched;             // links handed messages since the last send
    std::vector<PlayerId> backlogged;          // links with held messages (may hold stale ids)
    HeldStats held;                            // what the outboxes held
    SharedPackets shared;                      // this round's packets of the list's news
    std::vector<PlayerId> served;              // scratch list of releaseHeldMessages: links whose news went
    RoundStats roundStats;                     // where the loop's time went
    // Scratch lists of releaseHeldMessages, kept so that their room is
    // reused: a fresh large allocation every round makes malloc consolidate
    // its free lists.
    std::vector<PlayerId> still, tooSlow;
    double roundStarted = 0;  // when the loop's last round started
    bool holding = false;     // messages were still held back after it
    double lastError = -1e9;  // when a network error was last logged
};

void printLine(void*, const char* line) {
    char stamp[32];
    const time_t t = time(nullptr);
    tm utc;
    gmtime_r(&t, &utc);
    strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    printf("%s %s\n", stamp, line);
}

void describe(const ENetAddress& address, char* out, size_t size) {
    char ip[64];
    if (enet_address_get_host_ip(&address, ip, sizeof ip) != 0) snprintf(ip, sizeof ip, "?");
    snprintf(out, size, "%s:%u", ip, address.port);
}

PlayerId idOf(const ENetPeer* peer) { return static_cast<PlayerId>(reinterpret_cast<uintptr_t>(peer->data)); }

size_t slotOf(const Host* h, const ENetPeer* peer) { return static_cast<size_t>(peer - h->enet->peers); }

bool inHandshake(const ENetPeer& peer) {
    return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || peer.state == ENET_PEER_STATE_CONNECTION_PENDING;
}

// Ends a connection at once; ENet reports nothing of it afterwards.
void dropPeer(Host* h, ENetPeer* peer) {
    enet_peer_disconnect_now(peer, 0);
    admissionClosed(&h->admission, slotOf(h, peer), secondsNow());
}

// Learns what ENet made of the request let through last: the peer it gave
// it (the one in its handshake with that address and id), or none. Done
// before the next request is judged and before ENet's events are handled,
// so that no other request can take that peer meanwhile. Costs a walk over
// the peers, as ENet's own handling of a request does, and only for
// admitted requests.
void settleAdmitted(Host* h) {
    Admitted& a = h->admitted;
    if (!a.waiting) return;
    a.waiting = false;
    for (size_t i = 0; i < h->enet->peerCount; i++) {
        const ENetPeer& p = h->enet->peers[i];
        if (inHandshake(p) && p.connectID == a.connectId && p.address.host == a.address.host &&
            p.address.port == a.address.port) {
            admissionOpened(&h->admission, i, a.address.host, a.connectId, secondsNow());
            return;
        }
    }
    admissionRefused(&h->admission, a.address.host);
}

// ENet's intercept callback receives the host alone, and an ENet host has
// no user pointer: the one lobby host of the process.
Host* interceptHost = nullptr;

// Sees every datagram before ENet does: a connection request over the
// limits is dropped here, before ENet gives it a peer (ENet's own cap on
// peers from one address counts established peers too, and comes after a
// slot is taken). Returns 1 for a datagram consumed, 0 for one ENet handles.
int ENET_CALLBACK interceptDatagram(ENetHost* enet, ENetEvent*) {
    // Most datagrams are for a peer and cost a look at their first bytes,
    // which ENet has just written.
    ConnectRequest request;
    switch (readDatagram(enet->receivedData, enet->receivedDataLength, &request)) {
    case DatagramForPeer: return 0;
    case DatagramUnreadable: return 1;
    case DatagramConnect: break;
    }
    Host* h = interceptHost;
    // ENet has handled the request let through before this one.
    settleAdmitted(h);
    if (admissionRequest(&h->admission, enet->receivedAddress.host, secondsNow()) != AdmitRequest) return 1;
    h->admitted = {.waiting = true, .address = enet->receivedAddress, .connectId = request.connectId};
    return 0;
}

// Gives up the handshakes that took too long, ends the admission spells that
// are over and forgets quiet addresses. Cheap when nothing is due.
void keepAdmission(Host* h) {
    settleAdmitted(h);
    const double now = secondsNow();
    h->givenUp.clear();
    admissionExpired(&h->admission, now, &h->givenUp);
    for (size_t slot : h->givenUp) {
        ENetPeer* peer = &h->enet->peers[slot];
        // Reset without a word: the other end never showed it can hear.
        if (inHandshake(*peer)) enet_peer_reset(peer);
        admissionClosed(&h->admission, slot, now);
    }
    admissionSweep(&h->admission, now);
}

Link* linkOf(Host* h, PlayerId id) {
    auto it = h->links.find(id);
    return it == h->links.end() ? nullptr : &it->second;
}

void dropLink(Host* h, PlayerId id) {
    auto it = h->links.find(id);
    if (it == h->links.end()) return;
    it->second.peer->data = nullptr;
    h->links.erase(it);
}

// The way out, in four stages. deliverLobbyOutput takes what the lobby says
// and has to do, in order; sendOrHold hands a player's own message to ENet
// through handToEnet while that player's data in flight leaves room for it
// and nothing held must go first, and holds it in the player's outbox
// otherwise, as it holds all news of the player list; releaseHeldMessages,
// once a round, hands held messages over as acknowledgements make room, the
// player's own first, the list's in batches; sendHandedPackets, last in a
// round, has ENet send everything it was handed.

bool roomFor(const Link& l, size_t length, OutboxClass cls) {
    const uint32_t limit = cls == OutboxOwn ? LobbyInFlightBytes : LobbyListInFlightBytes;
    return l.peer->reliableDataInTransit + l.handedBytes + length <= limit;
}

void handToEnet(Host* h, PlayerId id, Link& l, ENetPacket* packet) {
    if (enet_peer_send(l.peer, 0, packet) < 0) return;
    l.handedBytes += static_cast<uint32_t>(packet->dataLength);
    if (!l.touched) {
        l.touched = true;
        h->touched.push_back(id);
    }
}

// An own message goes at once unless the outbox says something must go
// first; the list's news waits for its player's next batch (this round's,
// when one is due).
void sendOrHold(Host* h, PlayerId id, Link& l, const uint8_t* bytes, size_t length) {
    if (outboxClassOf(bytes, length) == OutboxOwn && !outboxMustWait(&l.outbox, bytes, length) &&
        roomFor(l, length, OutboxOwn)) {
        ENetPacket* packet = enet_packet_create(bytes, length, ENET_PACKET_FLAG_RELIABLE);
        handToEnet(h, id, l, packet);
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
        return;
    }
    // Past the limit the message is dropped; releaseHeldMessages then
    // disconnects the player.
    if (l.outbox.ownCount >= LobbyMaxBacklog || length > LobbyMessageMax) return;
    if (outboxEmpty(&l.outbox)) h->backlogged.push_back(id);
    h->held.superseded += outboxHold(&l.outbox, &h->lobby, bytes, length);
    if (outboxLength(&l.outbox) > h->held.longest) {
        h->held.longest = outboxLength(&l.outbox);
        h->held.longestOwn = l.outbox.ownCount;
    }
}

void deliverLobbyOutput(Host* h) {
    Lobby& l = h->lobby;
    for (const LobbyOutput& o : l.out) {
        const uint8_t* bytes = l.outBytes.data() + o.offset;
        switch (o.kind) {
        case OutSend:
            if (Link* link = linkOf(h, o.player)) sendOrHold(h, o.player, *link, bytes, o.length);
            else hearLobbyBot(&h->bots, o.player, bytes, o.length, secondsNow());
            break;
        case OutBroadcast:
            for (auto& [id, link] : h->links)
                if (id != o.player) sendOrHold(h, id, link, bytes, o.length);
            break;
        case OutDisconnect:
            if (Link* link = linkOf(h, o.player)) {
                ENetPeer* peer = link->peer;
                dropLink(h, o.player);
                // At once: a flooding peer's queued messages go with it.
                dropPeer(h, peer);
            }
            break;
        }
    }
    lobbyClearOutput(&l);
}

// A packet of the list's news: this round's one of the same bytes, or a new
// one listed for the rest of the round (a new one of its own when the table
// is full).
ENetPacket* sharedPacket(Host* h, const uint8_t* m, size_t n) {
    SharedPackets& s = h->shared;
    // The type, the player and the byte after it say it all: a name is the
    // player's name as it is this round.
    const uint64_t key =
        1 + (static_cast<uint64_t>(m[0]) << 40 | static_cast<uint64_t>(n > 5 ? m[5] : 0) << 32 | readPlayerId(m + 1));
    size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 52) & (SharedPackets::Slots - 1);
    for (; s.keys[i]; i = (i + 1) & (SharedPackets::Slots - 1))
        if (s.keys[i] == key) return s.packets[i];
    ENetPacket* packet = enet_packet_create(m, n, ENET_PACKET_FLAG_RELIABLE);
    if (2 * s.used.size() >= SharedPackets::Slots) return packet;
    packet->referenceCount++;
    s.keys[i] = key;
    s.packets[i] = packet;
    s.used.push_back(static_cast<uint32_t>(i));
    return packet;
}

void dropSharedPackets(Host* h) {
    SharedPackets& s = h->shared;
    for (uint32_t i : s.used) {
        if (--s.packets[i]->referenceCount == 0) enet_packet_destroy(s.packets[i]);
        s.keys[i] = 0;
    }
    s.used.clear();
}

// Hands over what room allows of one player's held messages: its own, then,
// when list is set, the list's news when a batch is under way or due.
// Returns how many of the list's news went.
size_t releaseOutbox(Host* h, PlayerId id, Link& l, double now, bool list) {
    uint8_t m[LobbyMessageMax];
    OutboxClass cls;
    size_t news = 0;
    for (size_t n; (n = outboxNext(&l.outbox, &h->lobby, m, &cls));) {
        if (cls == OutboxList && !l.listBatch) {
            if (!list || now - l.listBatchAt < LobbyListInterval) break;
            l.listBatch = true;
            l.listBatchAt = now;
        }
        if ((cls == OutboxList && !list) || !roomFor(l, n, cls)) break;
        ENetPacket* packet =
            cls == OutboxList ? sharedPacket(h, m, n) : enet_packet_create(m, n, ENET_PACKET_FLAG_RELIABLE);
        handToEnet(h, id, l, packet);
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
        outboxTake(&l.outbox);
        news += cls == OutboxList;
    }
    if (l.outbox.listCount == 0) l.listBatch = false;
    return news;
}

// A player whose own held messages reached LobbyMaxBacklog is disconnected.
// With list unset only own messages go. Returns whether any messages are
// still held.
bool releaseHeldMessages(Host* h, bool list) {
    const double now = secondsNow();
    // Past the slice only own messages go; the players whose news did not
    // go come first in the next round.
    const double listUntil = now + LobbyListSliceSeconds;
    size_t news = 0;
    std::vector<PlayerId>& served = h->served;
    served.clear();
    std::vector<PlayerId>& still = h->still;
    std::vector<PlayerId>& tooSlow = h->tooSlow;
    still.clear();
    tooSlow.clear();
    for (PlayerId id : h->backlogged) {
        Link* found = linkOf(h, id);
        if (!found) continue;
        Link& l = *found;
        if (l.outbox.ownCount >= LobbyMaxBacklog) {
            tooSlow.push_back(id);
            continue;
        }
        const size_t before = news;
        news += releaseOutbox(h, id, l, now, list);
        if (list && news / 16 != before / 16 && secondsNow() > listUntil) list = false;
        if (!outboxEmpty(&l.outbox)) (list ? served : still).push_back(id);
    }
    still.insert(still.end(), served.begin(), served.end());
    h->backlogged.swap(still);
    for (PlayerId id : tooSlow) {
        ENetPeer* peer = h->links.at(id).peer;
        dropLink(h, id);
        dropPeer(h, peer);
        lobbyDisconnect(&h->lobby, id);
        logLine(printLine, nullptr, "#%u disconnected: too slow to take its messages", id);
        deliverLobbyOutput(h);
    }
    return !h->backlogged.empty();
}

// From now on ENet counts what it was handed as in flight.
void sendHandedPackets(Host* h) {
    enet_host_flush(h->enet);
    dropSharedPackets(h);
    for (PlayerId id : h->touched) {
        if (Link* l = linkOf(h, id)) {
            l->handedBytes = 0;
            l->touched = false;
        }
    }
    h->touched.clear();
}

void handle(Host* h, const ENetEvent& e) {
    settleAdmitted(h);
    switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT: {
        admissionEstablished(&h->admission, slotOf(h, e.peer), e.peer->address.host);
        char from[96];
        describe(e.peer->address, from, sizeof from);
        const PlayerId id = lobbyConnect(&h->lobby, secondsNow(), from);
        if (!id) {
            dropPeer(h, e.peer);
            break;
        }
        // ENet shrinks a peer's window of reliable data in flight when
        // round trips lengthen, and then walks the whole backlog on every
        // service: a newcomer's burst of announcements under load would
        // stall the loop for everybody. Keep the full window.
        enet_peer_throttle_configure(e.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION,
                                     0);
        e.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        h->links[id].peer = e.peer;
        break;
    }
    case ENET_EVENT_TYPE_RECEIVE:
        if (PlayerId id = idOf(e.peer)) lobbyReceive(&h->lobby, id, e.packet->data, e.packet->dataLength, secondsNow());
        enet_packet_destroy(e.packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        admissionClosed(&h->admission, slotOf(h, e.peer), secondsNow());
        if (PlayerId id = idOf(e.peer)) {
            dropLink(h, id);
            lobbyDisconnect(&h->lobby, id);
        }
        break;
    default: break;
    }
    deliverLobbyOutput(h);
}

// Asks every peer to disconnect, waits a little for them to confirm, then
// drops whoever is left.
void disconnectEveryone(Host* h) {
    for (const auto& [id, link] : h->links) enet_peer_disconnect(link.peer, 0);
    h->links.clear();
    const double deadline = secondsNow() + 1.0;
    size_t connected = 1;
    while (connected && secondsNow() < deadline) {
        ENetEvent e;
        const int r = enet_host_service(h->enet, &e, 10);
        if (r > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        connected = 0;
        for (size_t i = 0; i < h->enet->peerCount; i++)
            if (h->enet->peers[i].state != ENET_PEER_STATE_DISCONNECTED) connected++;
    }
    for (size_t i = 0; i < h->enet->peerCount; i++)
        if (h->enet->peers[i].state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(&h->enet->peers[i], 0);
}

AdmissionLimits admissionLimits(const LobbyOptions& o) {
    AdmissionLimits lim;
    lim.maxPerAddress = o.maxPerAddress;
    lim.connectRate = o.connectRate;
    lim.connectBurst = o.connectRate > 1 ? o.connectRate : 1;
    // Three quarters of the lobby stay for players past their handshake,
    // however many requests arrive that never complete theirs.
    lim.maxHalfOpen = o.maxPlayers >= 4 ? static_cast<size_t>(o.maxPlayers / 4) : 1;
    // Nor can one address take all of that room, as it could in a small
    // lobby whose room is less than an address's limit of connections.
    if (o.maxPerAddress) lim.maxHalfOpenPerAddress = lim.maxHalfOpen >= 2 ? lim.maxHalfOpen / 2 : 1;
    else lim.maxHalfOpenPerAddress = 0;
    return lim;
}

void logAdmissionLimits(const AdmissionLimits& lim) {
    std::string connections = "any number of connections";
    if (lim.maxPerAddress) {
        connections = std::to_string(lim.maxPerAddress) + " connections";
        if (lim.maxHalfOpenPerAddress < static_cast<size_t>(lim.maxPerAddress))
            connections += " (" + std::to_string(lim.maxHalfOpenPerAddress) + " in their handshake)";
    }
    const std::string rate = lim.connectRate > 0
                                 ? std::to_string(static_cast<int>(lim.connectRate)) + " new ones a second"
                                 : "new ones at any rate";
    logLine(printLine, nullptr, "limits: from one address %s and %s; %zu connections in their handshake in all",
            connections.c_str(), rate.c_str(), lim.maxHalfOpen);
}

void logAdmissionStats(const AdmissionStats& a) {
    logLine(printLine, nullptr,
            "connection requests: %llu let through, %llu dropped (%llu over the rate, %llu at the per-address limit, "
            "%llu for the handshake room), %llu handshakes given up",
            static_cast<unsigned long long>(a.admitted),
            static_cast<unsigned long long>(a.overRate + a.overConnections + a.overHandshakes + a.handshakesFull),
            static_cast<unsigned long long>(a.overRate), static_cast<unsigned long long>(a.overConnections),
            static_cast<unsigned long long>(a.overHandshakes + a.handshakesFull),
            static_cast<unsigned long long>(a.givenUp));
}

void logHeldStats(const HeldStats& s) {
    logLine(printLine, nullptr,
            "held messages: longest queue %zu entries (%zu own messages, %zu players' news of at most %zu), "
            "%llu out of date and never sent",
            s.longest, s.longestOwn, s.longest - s.longestOwn, s.listBound,
            static_cast<unsigned long long>(s.superseded));
}

// Creates the listening ENet host as the options say, into h->enet, and
// gives it the lobby's limits. Says why on standard error and returns false
// when it cannot listen.
bool openEnetHost(Host* h, const LobbyOptions& o, ENetAddress* address) {
    address->host = ENET_HOST_ANY;
    address->port = o.port;
    if (!o.address.empty() && enet_address_set_host(address, o.address.c_str()) != 0) {
        fprintf(stderr, "rowdrop-lobby: cannot resolve the address \"%s\"\n", o.address.c_str());
        return false;
    }
    h->enet = enet_host_create(address, static_cast<size_t>(o.maxPlayers), LobbyChannels, 0, 0);
    if (!h->enet) {
        fprintf(stderr, "rowdrop-lobby: cannot listen on %s port %u (in use, or not an address of this machine)\n",
                o.address.empty() ? "any address" : o.address.c_str(), o.port);
        return false;
    }
    h->enet->maximumPacketSize = LobbyMaxPacket;
    h->enet->maximumWaitingData = LobbyMaxWaitingData;
    enet_socket_set_option(h->enet->socket, ENET_SOCKOPT_RCVBUF, LobbySocketBuffer);
    enet_socket_set_option(h->enet->socket, ENET_SOCKOPT_SNDBUF, LobbySocketBuffer);
    return true;
}

// They join before anyone can connect, so they hold the lowest ids.
void addComputerPlayers(Host* h, const LobbyOptions& o) {
    h->bots.delay = o.botDelayMs / 1000.0;
    addLobbyBots(&h->bots, &h->lobby, o.bots);
    deliverLobbyOutput(h);
    if (o.bots.empty()) return;
    logLine(printLine, nullptr, "%zu computer players, pausing %d ms before they accept and before each move",
            o.bots.size(), o.botDelayMs);
    // Perfect plays its openings from the score book: opened now, not in
    // the middle of a player's first game, and a fault is logged at once.
    useScoreBookFile(findScoreBookBesideProgram(), [](const char* line) { printLine(nullptr, line); });
    processScoreBook();
}

// Listens, lets admission judge every request from now on, adds the
// computer players and logs the lobby's terms. False when it cannot listen.
bool openLobbyHost(Host* h, const LobbyOptions& o) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    ENetAddress address;
    if (!openEnetHost(h, o, &address)) return false;
    h->lobby.log = printLine;
    h->held.listBound = 2 * (static_cast<size_t>(o.maxPlayers) + o.bots.size());
    h->lobby.limits.moveSeconds = o.moveSeconds;
    h->admission.log = printLine;
    admissionInit(&h->admission, admissionLimits(o), h->enet->peerCount);
    interceptHost = h;
    h->enet->intercept = interceptDatagram;
    ENetAddress bound = address;
    enet_socket_get_address(h->enet->socket, &bound);
    logLine(printLine, nullptr, "rowdrop-lobby listening on port %u (address %s, at most %d players)", bound.port,
            o.address.empty() ? "any" : o.address.c_str(), o.maxPlayers);
    logAdmissionLimits(h->admission.limits);
    if (o.moveSeconds) logLine(printLine, nullptr, "move clock: %d s a move", o.moveSeconds);
    else logLine(printLine, nullptr, "move clock: off");
    addComputerPlayers(h, o);
    return true;
}

// Every ENet round walks all peers (to send), however little it reads: with
// thousands of peers, a round for each arriving datagram (most are
// acknowledgements) would take the server's whole core. So a round starts at
// most every LobbyRoundSeconds and reads whatever came meanwhile in one go;
// the answers go out at once. In between the loop sleeps until a datagram
// arrives, or ENet's pings and resends are due; with messages held back it
// comes back soon to hand them over as acknowledgements make room. A
// computer player's answer is due at a known time, or, once its pause is
// over, whenever its thinking thread is done: the wait ends then, or soon
// enough to look. So does the wait when the move clock's next deadline
// falls due, rounded up to the millisecond, so that it is never early.
void waitForRound(Host* h) {
    const double wait = h->roundStarted + LobbyRoundSeconds - secondsNow();
    if (wait > 0) usleep(static_cast<useconds_t>(wait * 1e6));
    const double now = secondsNow();
    const double dueWait = std::min(lobbyBotsWait(&h->bots, now), lobbyDeadlineWait(&h->lobby, now));
    int waitMs = h->holding ? 1 : 100;
    if (dueWait < waitMs / 1000.0) waitMs = static_cast<int>(std::ceil(dueWait * 1000));
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
    enet_socket_wait(h->enet->socket, &condition, static_cast<enet_uint32>(waitMs));
}

// A socket error: say so now and then, and do not spin on it.
void reportNetworkError(Host* h) {
    if (secondsNow() - h->lastError > 10) logLine(printLine, nullptr, "network error while serving; going on");
    h->lastError = secondsNow();
    usleep(1000);
}

// One round of the loop: the events that came, the computer players' moves,
// the matches whose player to move ran out of time, then the way out.
void serveRound(Host* h) {
    waitForRound(h);
    const double started = h->roundStarted = secondsNow();
    // ENet reads at most 256 datagrams a service: a round reads on while
    // that many came, so that the socket's buffer never overflows while the
    // loop works (a datagram dropped there is resent only after a timeout).
    // When even that leaves datagrams waiting, the loop has more to read than
    // it can: the round sends no news of the list, whose acknowledgements
    // would only add to it, and lets the news wait, where newer news
    // replaces it.
    ENetEvent e;
    int r = 0;
    bool behind = true;
    for (int services = 0; services < LobbyServicesPerRound && r >= 0 && behind; services++) {
        const enet_uint32 received = h->enet->totalReceivedPackets;
        r = enet_host_service(h->enet, &e, 0);
        while (r > 0) {
            handle(h, e);
            r = enet_host_check_events(h->enet, &e);
        }
        behind = h->enet->totalReceivedPackets - received >= 256;
    }
    runLobbyBots(&h->bots, &h->lobby, secondsNow());
    lobbyEndOverdueMatches(&h->lobby, secondsNow());
    deliverLobbyOutput(h);
    const double read = secondsNow();
    h->holding = releaseHeldMessages(h, !behind);
    keepAdmission(h);
    const double released = secondsNow();
    sendHandedPackets(h);
    const double ended = secondsNow();
    RoundStats& t = h->roundStats;
    t.rounds++;
    t.longest = std::max(t.longest, ended - started);
    t.reading += read - started;
    t.releasing += released - read;
    t.sending += ended - released;
    if (r < 0) reportNetworkError(h);
}

// Logs the admission's figures, disconnects every player and lets the
// computer players' threads end.
void closeLobbyHost(Host* h) {
    logLine(printLine, nullptr, "stopping: disconnecting %zu players", h->links.size());
    logAdmissionStats(h->admission.stats);
    logHeldStats(h->held);
    const RoundStats& t = h->roundStats;
    logLine(printLine, nullptr,
            "rounds: %llu, the longest %.1f ms; %.1f s reading and handling, %.1f s handing held messages over, "
            "%.1f s sending",
            static_cast<unsigned long long>(t.rounds), t.longest * 1000, t.reading, t.releasing, t.sending);
    disconnectEveryone(h);
    // Their threads share nothing with the loop, but a clean exit lets them end.
    stopLobbyBots(&h->bots, 2.0);
    enet_host_destroy(h->enet);
    interceptHost = nullptr;
    logLine(printLine, nullptr, "stopped");
}

}  // namespace

int runLobbyHost(const LobbyOptions& o, volatile sig_atomic_t* stop) {
    Host h;
    if (!openLobbyHost(&h, o)) return 1;
    while (!*stop) serveRound(&h);
    closeLobbyHost(&h);
    return 0;
}
