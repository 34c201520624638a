#include "game/lobby/lobby_connection.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "engine/base/dialog.h"
#include "engine/base/fatal_codes.h"
#include "engine/base/memory.h"
#include "game/lobby/lobby_link.h"
#include "protocol/messages.h"

LobbyConnection lobbyConnection;

void enetUnavailable() {
    qnShowErrorBox("Could not initialize ENet.", "Networking capabilities unavailable.");
    std::exit(FatalEnetInit);
}

uint16_t lobbyHostPort(const char* text, size_t* nameLength) {
    const size_t length = std::strlen(text);
    *nameLength = length;
    const char* colon = std::strrchr(text, ':');
    if (!colon) return LobbyPort;
    const char* digits = colon + 1;
    const size_t count = length - static_cast<size_t>(digits - text);
    if (count == 0 || count > 5) return LobbyPort;
    uint32_t port = 0;
    for (size_t i = 0; i < count; i++) {
        if (digits[i] < '0' || digits[i] > '9') return LobbyPort;
        port = port * 10 + static_cast<uint32_t>(digits[i] - '0');
    }
    if (port == 0 || port > 65535) return LobbyPort;
    *nameLength = static_cast<size_t>(colon - text);
    return static_cast<uint16_t>(port);
}

double lobbyResolveWaitSeconds = 0.05;

namespace {

// A look-up on its own thread, shared by that thread and the connection:
// whichever lets go last frees it, so a visit that ends while the system's
// resolver is still busy leaves the look-up to finish on its own.
struct Resolution {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool resolved = false;
    std::string name;
    ENetAddress address = {};
};

std::shared_ptr<Resolution> pendingResolution;

void startResolution(std::string name, uint16_t port) {
    auto r = std::make_shared<Resolution>();
    r->name = std::move(name);
    r->address.port = port;
    const auto lookUp = [r] {
        ENetAddress address = r->address;
        const bool resolved = enet_address_set_host(&address, r->name.c_str()) == 0;
        std::lock_guard<std::mutex> hold(r->lock);
        r->address = address;
        r->resolved = resolved;
        r->done = true;
        r->finished.notify_all();
    };
    try {
        std::thread(lookUp).detach();
    } catch (const std::system_error&) {
        lookUp();  // no thread to be had: look it up here, as the frame waits
    }
    pendingResolution = std::move(r);
}

// Waits up to seconds for the look-up; true once it has finished.
bool resolutionDone(double seconds) {
    Resolution& r = *pendingResolution;
    std::unique_lock<std::mutex> hold(r.lock);
    return r.finished.wait_for(hold, std::chrono::duration<double>(seconds), [&] { return r.done; });
}

// After the look-up: asks for the connection, or fails.
void connectResolved() {
    const std::shared_ptr<Resolution> r = std::move(pendingResolution);
    lobbyConnection.state = LinkFailed;
    if (!r->resolved) return;
    lobbyLink.lobbyPeer = enet_host_connect(lobbyConnection.host, &r->address, LobbyChannels, 0);
    if (lobbyLink.lobbyPeer) lobbyConnection.state = LinkConnecting;
}

}  // namespace

void startLobbyConnection(const char* hostText) {
    if (enet_initialize() != 0) enetUnavailable();
    lobbyConnection = {};
    lobbyConnection.enetStarted = true;
    lobbyConnection.state = LinkFailed;
    lobbyLink.lobbyPeer = nullptr;
    lobbyConnection.host = enet_host_create(nullptr, 1, LobbyChannels, 0, 0);
    if (!lobbyConnection.host) return;
    if (!hostText) hostText = "";
    size_t nameLength = 0;
    const uint16_t port = lobbyHostPort(hostText, &nameLength);
    if (nameLength == 0) return;
    // The system's resolver may take seconds over a name (a name server that
    // does not answer): the look-up runs on a thread of its own, so that
    // frames go on. The usual quick answer is taken at once.
    startResolution(std::string(hostText, nameLength), port);
    lobbyConnection.state = LinkResolving;
    if (lobbyResolveWaitSeconds > 0 && resolutionDone(lobbyResolveWaitSeconds)) connectResolved();
}

ServiceResult serviceLobbyConnection() {
    ENetHost* host = lobbyConnection.host;
    if (!host) return ServiceQuiet;
    if (lobbyConnection.state == LinkResolving) {
        if (!resolutionDone(0)) return ServiceQuiet;
        connectResolved();
        if (lobbyConnection.state == LinkFailed) return ServiceDisconnected;
    }
    if (lobbyConnection.state != LinkConnecting && lobbyConnection.state != LinkConnected) return ServiceQuiet;
    ENetEvent event;
    // A negative answer (a socket error) is no event: the next frame tries
    // again, and ENet's own time-out ends a connection that stays silent.
    while (enet_host_service(host, &event, 0) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (lobbyConnection.state != LinkConnecting) break;
            lobbyConnection.state = LinkConnected;
            return ServiceConnected;
        case ENET_EVENT_TYPE_DISCONNECT:
            // ENet has reset the peer already: nothing is sent back.
            lobbyConnection.state = lobbyConnection.state == LinkConnecting ? LinkFailed : LinkClosed;
            lobbyLink.lobbyPeer = nullptr;
            return ServiceDisconnected;
        case ENET_EVENT_TYPE_RECEIVE:
            if (lobbyConnection.state == LinkConnected) dispatchLobbyMessage(event.packet);
            enet_packet_destroy(event.packet);
            break;
        default: break;
        }
    }
    return ServiceQuiet;
}

void endLobbyConnection() {
    if (!lobbyConnection.enetStarted) return;
    const bool clientLeaves = lobbyConnection.state == LinkConnecting || lobbyConnection.state == LinkConnected;
    if (clientLeaves && lobbyLink.lobbyPeer) enet_peer_disconnect_now(lobbyLink.lobbyPeer, 0);
    lobbyLink.lobbyPeer = nullptr;
    pendingResolution.reset();
    if (lobbyConnection.host) enet_host_destroy(lobbyConnection.host);
    enet_deinitialize();
    lobbyConnection = {};
}
