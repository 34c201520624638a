#include "server/lobby_host.h"

#include <enet/enet.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <unordered_map>

#include "server/lobby.h"

namespace {

struct Host {
    ENetHost* enet = nullptr;
    Lobby lobby;
    std::unordered_map<PlayerId, ENetPeer*> peers;
};

double secondsNow() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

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

void send(ENetPeer* peer, ENetPacket* packet) {
    if (enet_peer_send(peer, 0, packet) < 0 && packet->referenceCount == 0) enet_packet_destroy(packet);
}

// Hands the lobby's output to ENet, in order. A broadcast is one packet
// shared by every recipient.
void flush(Host* h) {
    Lobby& l = h->lobby;
    for (const LobbyOutput& o : l.out) {
        const uint8_t* bytes = l.outBytes.data() + o.offset;
        if (o.kind == OutSend) {
            auto it = h->peers.find(o.player);
            if (it != h->peers.end()) send(it->second, enet_packet_create(bytes, o.length, ENET_PACKET_FLAG_RELIABLE));
        } else if (o.kind == OutBroadcast) {
            ENetPacket* packet = enet_packet_create(bytes, o.length, ENET_PACKET_FLAG_RELIABLE);
            for (const auto& [id, peer] : h->peers)
                if (id != o.player) enet_peer_send(peer, 0, packet);
            if (packet->referenceCount == 0) enet_packet_destroy(packet);
        } else {
            auto it = h->peers.find(o.player);
            if (it == h->peers.end()) continue;
            ENetPeer* peer = it->second;
            h->peers.erase(it);
            peer->data = nullptr;
            // At once: a flooding peer's queued messages go with it.
            enet_peer_disconnect_now(peer, 0);
        }
    }
    lobbyClearOutput(&l);
}

void handle(Host* h, const ENetEvent& e) {
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            char from[96];
            describe(e.peer->address, from, sizeof from);
            const PlayerId id = lobbyConnect(&h->lobby, secondsNow(), from);
            if (!id) {
                enet_peer_disconnect_now(e.peer, 0);
                break;
            }
            e.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
            h->peers[id] = e.peer;
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
            if (PlayerId id = idOf(e.peer))
                lobbyReceive(&h->lobby, id, e.packet->data, e.packet->dataLength, secondsNow());
            enet_packet_destroy(e.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (PlayerId id = idOf(e.peer)) {
                h->peers.erase(id);
                e.peer->data = nullptr;
                lobbyDisconnect(&h->lobby, id);
            }
            break;
        default:
            break;
    }
    flush(h);
}

// Asks every peer to disconnect, waits a little for them to confirm, then
// drops whoever is left.
void disconnectEveryone(Host* h) {
    for (const auto& [id, peer] : h->peers) enet_peer_disconnect(peer, 0);
    h->peers.clear();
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

}  // namespace

int runLobbyHost(const LobbyOptions& o, volatile sig_atomic_t* stop) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = o.port;
    if (!o.address.empty() && enet_address_set_host(&address, o.address.c_str()) != 0) {
        fprintf(stderr, "rowdrop-lobby: cannot resolve the address \"%s\"\n", o.address.c_str());
        return 1;
    }
    Host h;
    h.enet = enet_host_create(&address, static_cast<size_t>(o.maxPlayers), LobbyChannels, 0, 0);
    if (!h.enet) {
        fprintf(stderr, "rowdrop-lobby: cannot listen on %s port %u (in use, or not an address of this machine)\n",
                o.address.empty() ? "any address" : o.address.c_str(), o.port);
        return 1;
    }
    h.enet->maximumPacketSize = LobbyMaxPacket;
    h.enet->maximumWaitingData = LobbyMaxWaitingData;
    h.lobby.log = printLine;

    ENetAddress bound = address;
    enet_socket_get_address(h.enet->socket, &bound);
    char line[160];
    snprintf(line, sizeof line, "rowdrop-lobby listening on port %u (address %s, at most %d players)", bound.port,
             o.address.empty() ? "any" : o.address.c_str(), o.maxPlayers);
    printLine(nullptr, line);

    double lastError = -1e9;
    while (!*stop) {
        ENetEvent e;
        int r = enet_host_service(h.enet, &e, 100);
        while (r > 0) {
            handle(&h, e);
            r = enet_host_service(h.enet, &e, 0);
        }
        if (r < 0) {
            // A socket error: say so now and then, and do not spin on it.
            if (secondsNow() - lastError > 10) printLine(nullptr, "network error while serving; going on");
            lastError = secondsNow();
            usleep(1000);
        }
    }
    snprintf(line, sizeof line, "stopping: disconnecting %zu players", h.peers.size());
    printLine(nullptr, line);
    disconnectEveryone(&h);
    enet_host_destroy(h.enet);
    printLine(nullptr, "stopped");
    return 0;
}
