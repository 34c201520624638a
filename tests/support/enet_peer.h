// Real ENet endpoints for tests: a client (like the game's, one peer) and a
// scripted server (accepts connections, sends raw bytes). Every wait services
// every live endpoint of the process, so no endpoint stalls (and gets timed
// out by its peer) while a test waits on another. Waits are bounded.
#pragma once
#include <enet/enet.h>
#include <stdint.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "server/clock.h"
#include "tests/support/lobby_messages.h"

struct NetEvent {
    ENetEventType type;
    ENetPeer* peer;  // the peer it came from
    Bytes bytes;     // receive events
    int channel;
    uint32_t flags;  // the packet's flags (ENET_PACKET_FLAG_RELIABLE when sent reliably)
};

class NetEndpoint {
public:
    NetEndpoint();
    NetEndpoint(const NetEndpoint&) = delete;
    NetEndpoint& operator=(const NetEndpoint&) = delete;
    virtual ~NetEndpoint();  // drops every connection at once, destroys the host
    ENetHost* host() const { return host_; }
    // Set: this endpoint's host is not serviced, as a program that stops
    // reading its connection neither reads nor acknowledges; what comes
    // waits in its socket's buffer.
    bool paused = false;
    // Services every live endpoint once, with no wait.
    static void pumpAll();
    // Services until pred is true or timeoutSeconds pass; returns pred().
    template <class Pred>
    static bool waitUntil(Pred pred, double timeoutSeconds);

protected:
    ENetHost* host_ = nullptr;
    std::deque<NetEvent> events_;  // connects, receives and disconnects not taken yet
    void pump();
    static bool waitStep(double deadline);
};

class TestClient : public NetEndpoint {
public:
    // ENet's peer timeout in milliseconds (0: ENet's own), for tests that
    // expect a connection to fail without waiting ENet's full time.
    uint32_t enetTimeoutMs = 0;
    // The loopback address to connect from (empty: the system's choice,
    // 127.0.0.1 for a server on loopback), for tests of per-address limits.
    std::string sourceAddress;
    // Connects to host:port asking for channels channels; false when the
    // server did not accept within timeoutSeconds.
    bool connect(uint16_t port, const char* hostName = "127.0.0.1", int channels = 4, double timeoutSeconds = 10);
    bool connected() const;
    ENetPeer* peer() const { return peer_; }
    // Queues a message (reliable by default) and services the host.
    bool send(const Bytes& bytes, int channel = 0, bool reliable = true);
    // The next message from the server, within timeoutSeconds.
    std::optional<Bytes> next(double timeoutSeconds = 10);
    // Messages already received and not taken, without waiting.
    size_t pending() const;
    // Waits for the server to end the connection (messages before it are
    // discarded). True when it did within timeoutSeconds.
    bool waitDisconnected(double timeoutSeconds = 10);
    // Asks the server to end the connection and waits for its answer.
    bool disconnect(double timeoutSeconds = 10);

private:
    ENetPeer* peer_ = nullptr;
    bool disconnected_ = false;
};

class TestServer : public NetEndpoint {
public:
    // Listens on 127.0.0.1 (port 0: a free one) with room for peers peers.
    bool listen(uint16_t port = 0, size_t peers = 8);
    uint16_t port() const;
    // The next peer to connect, within timeoutSeconds.
    ENetPeer* waitConnection(double timeoutSeconds = 10);
    bool send(ENetPeer* peer, const Bytes& bytes, int channel = 0, bool reliable = true);
    // The next message from any peer, with the channel it came on.
    std::optional<NetEvent> next(double timeoutSeconds = 10);
    bool waitDisconnect(ENetPeer* peer, double timeoutSeconds = 10);
    // Every reliable message sent to peer so far has been acknowledged. A
    // client that services its host with timeout 0 until it reports nothing
    // (as the game does) has handed them all to its handlers by then.
    static bool acknowledged(ENetPeer* peer);
};

// A UDP port on 127.0.0.1 that takes packets and never answers: a lobby
// that does not respond (nothing is sent back, not even an ICMP error).
struct SilentUdpPort {
    int fd = -1;
    uint16_t port = 0;
    bool open();
    ~SilentUdpPort();
};

template <class Pred>
bool NetEndpoint::waitUntil(Pred pred, double timeoutSeconds) {
    const double deadline = secondsNow() + timeoutSeconds;
    while (!pred())
        if (!waitStep(deadline)) return pred();
    return true;
}
