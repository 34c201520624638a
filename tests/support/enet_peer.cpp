/*
 * Runs ENet clients and servers inside the test itself. Each live NetEndpoint is in one shared
 * list, and pumpAll services them all, so that both ends of a connection advance while a test
 * waits on one. pump turns ENet's events into queued NetEvents with their own copy of the bytes,
 * and the connect, next and wait methods search that queue. No lock guards the list or the queues,
 * so endpoints belong in one thread.
 */
#include "tests/support/enet_peer.h"

#include <arpa/inet.h>
#include <enet/list.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

// Built inside the first endpoint's constructor, so the list is there before any endpoint needs it
// and outlives even static ones.
static std::vector<NetEndpoint*>& liveEndpoints() {
    static std::vector<NetEndpoint*> all;
    return all;
}

NetEndpoint::NetEndpoint() {
    // The static makes ENet start once per process, however many endpoints are created.
    static bool initialised = enet_initialize() == 0;
    (void)initialised;
    liveEndpoints().push_back(this);
}

NetEndpoint::~NetEndpoint() {
    // Leaves the list first, so that pumpAll can no longer reach an endpoint being destroyed.
    std::erase(liveEndpoints(), this);
    if (host_) {
        // enet_host_destroy tells the other side nothing. Without these notices it would learn of
        // the end only by a timeout.
        for (size_t i = 0; i < host_->peerCount; i++)
            if (host_->peers[i].state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(&host_->peers[i], 0);
        enet_host_destroy(host_);
    }
}

void NetEndpoint::pump() {
    if (!host_ || paused) return;
    ENetEvent e;
    // A timeout of 0 takes what is there without blocking; no event (0) and an error (negative)
    // both end the loop.
    while (enet_host_service(host_, &e, 0) > 0) {
        NetEvent n{e.type, e.peer, {}, e.channelID, 0};
        if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            n.flags = e.packet->flags;
            // The bytes are copied because the packet is destroyed on the next line.
            n.bytes.assign(e.packet->data, e.packet->data + e.packet->dataLength);
            enet_packet_destroy(e.packet);
        }
        events_.push_back(std::move(n));
    }
}

void NetEndpoint::pumpAll() {
    for (NetEndpoint* e : liveEndpoints()) e->pump();
}

bool NetEndpoint::waitStep(double deadline) {
    pumpAll();
    if (secondsNow() > deadline) return false;
    usleep(500);
    return true;
}

bool TestClient::connect(uint16_t port, const char* hostName, int channels, double timeoutSeconds) {
    // Port 0 lets the system choose the port when a source address is set.
    ENetAddress source = {.host = ENET_HOST_ANY, .port = 0};
    if (!sourceAddress.empty() && enet_address_set_host_ip(&source, sourceAddress.c_str()) != 0) return false;
    host_ = enet_host_create(sourceAddress.empty() ? nullptr : &source, 1, static_cast<size_t>(channels), 0, 0);
    if (!host_) return false;
    ENetAddress address;
    if (enet_address_set_host(&address, hostName) != 0) return false;
    address.port = port;
    peer_ = enet_host_connect(host_, &address, static_cast<size_t>(channels), 0);
    if (!peer_) return false;
    // The 0 keeps ENet's default retry limit. With minimum and maximum equal, the peer is given up
    // after about enetTimeoutMs without an acknowledgement.
    if (enetTimeoutMs) enet_peer_timeout(peer_, 0, enetTimeoutMs, enetTimeoutMs);
    bool done = waitUntil(
        [&] {
            // Only looks; the loop after the wait removes the event. ENet reports a failed attempt
            // as a disconnect, so that ends the wait too.
            for (const NetEvent& e : events_)
                if (e.type == ENET_EVENT_TYPE_CONNECT || e.type == ENET_EVENT_TYPE_DISCONNECT) return true;
            return false;
        },
        timeoutSeconds);
    if (!done) return false;
    for (auto it = events_.begin(); it != events_.end(); ++it)
        if (it->type == ENET_EVENT_TYPE_CONNECT) {
            events_.erase(it);
            return true;
        } else if (it->type == ENET_EVENT_TYPE_DISCONNECT) {
            disconnected_ = true;
            return false;
        }
    return false;
}

bool TestClient::connected() const { return peer_ && !disconnected_ && peer_->state == ENET_PEER_STATE_CONNECTED; }

// Queues one packet and services every endpoint, so that it goes out now.
static bool sendAndPump(ENetPeer* peer, const Bytes& bytes, int channel, bool reliable) {
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet owns the packet only once it is accepted; after a failure it must be destroyed here or
    // it would leak.
    if (enet_peer_send(peer, static_cast<uint8_t>(channel), p) < 0) {
        enet_packet_destroy(p);
        return false;
    }
    NetEndpoint::pumpAll();
    return true;
}

bool TestClient::send(const Bytes& bytes, int channel, bool reliable) {
    return connected() && sendAndPump(peer_, bytes, channel, reliable);
}

// Messages queued ahead of a disconnect are still delivered in order. The result is empty both
// after a timeout and after a disconnect; connected() tells them apart.
std::optional<Bytes> TestClient::next(double timeoutSeconds) {
    std::optional<Bytes> got;
    waitUntil(
        [&] {
            while (!events_.empty()) {
                NetEvent e = std::move(events_.front());
                events_.pop_front();
                if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    got = std::move(e.bytes);
                    return true;
                }
                if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                    disconnected_ = true;
                    return true;
                }
            }
            return disconnected_;
        },
        timeoutSeconds);
    return got;
}

// Pumps nothing, so it counts only messages already taken in.
size_t TestClient::pending() const {
    return static_cast<size_t>(std::count_if(events_.begin(), events_.end(),
                                             [](const NetEvent& e) { return e.type == ENET_EVENT_TYPE_RECEIVE; }));
}

bool TestClient::waitDisconnected(double timeoutSeconds) {
    return waitUntil(
        [&] {
            // Empties the queue on the way, so messages not yet read are lost.
            while (!events_.empty()) {
                if (events_.front().type == ENET_EVENT_TYPE_DISCONNECT) disconnected_ = true;
                events_.pop_front();
            }
            return disconnected_;
        },
        timeoutSeconds);
}

bool TestClient::disconnect(double timeoutSeconds) {
    if (!connected()) return false;
    // Only queues the request; the pumping during the wait sends it and brings the answer.
    enet_peer_disconnect(peer_, 0);
    return waitDisconnected(timeoutSeconds);
}

bool TestServer::listen(uint16_t port, size_t peers) {
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    host_ = enet_host_create(&address, peers, 4, 0, 0);
    return host_ != nullptr;
}

// Needs a successful listen, as host_ is used unchecked. Asking the socket gives the real port
// even when listen was given 0.
uint16_t TestServer::port() const {
    ENetAddress a{};
    enet_socket_get_address(host_->socket, &a);
    return a.port;
}

ENetPeer* TestServer::waitConnection(double timeoutSeconds) {
    ENetPeer* peer = nullptr;
    waitUntil(
        [&] {
            for (auto it = events_.begin(); it != events_.end(); ++it)
                if (it->type == ENET_EVENT_TYPE_CONNECT) {
                    peer = it->peer;
                    events_.erase(it);
                    return true;
                }
            return false;
        },
        timeoutSeconds);
    return peer;
}

bool TestServer::send(ENetPeer* peer, const Bytes& bytes, int channel, bool reliable) {
    return sendAndPump(peer, bytes, channel, reliable);
}

// Takes the oldest message and leaves connects and disconnects queued for waitConnection and
// waitDisconnect, unlike the client's next, which drops what it passes.
std::optional<NetEvent> TestServer::next(double timeoutSeconds) {
    std::optional<NetEvent> got;
    waitUntil(
        [&] {
            for (auto it = events_.begin(); it != events_.end(); ++it)
                if (it->type == ENET_EVENT_TYPE_RECEIVE) {
                    got = std::move(*it);
                    events_.erase(it);
                    return true;
                }
            return false;
        },
        timeoutSeconds);
    return got;
}

bool TestServer::waitDisconnect(ENetPeer* peer, double timeoutSeconds) {
    return waitUntil(
        [&] {
            for (auto it = events_.begin(); it != events_.end(); ++it)
                if (it->type == ENET_EVENT_TYPE_DISCONNECT && it->peer == peer) {
                    events_.erase(it);
                    return true;
                }
            return false;
        },
        timeoutSeconds);
}

bool TestServer::acknowledged(ENetPeer* peer) {
    // Commands awaiting an acknowledgement and commands not yet sent lie in separate lists, so
    // both must be empty. The state is that of the last pump.
    return enet_list_empty(&peer->sentReliableCommands) && enet_list_empty(&peer->outgoingCommands);
}

bool SilentUdpPort::open() {
    fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    // The port stays 0 from the zeroed struct, so the system picks a free one, which getsockname
    // then reports. After a failure fd stays set and the destructor closes it.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), size) != 0) return false;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) return false;
    port = ntohs(a.sin_port);
    return true;
}

SilentUdpPort::~SilentUdpPort() {
    if (fd >= 0) close(fd);
}
