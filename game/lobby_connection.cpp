/*
 * Owns the ENet side of the lobby: start-up, the single connection to the server, its servicing
 * and its end. The state begins as failed, moves to connecting once a connection attempt is under
 * way, and from there changes only on ENet's events. Received packets are passed to
 * dispatchLobbyMessage, while connects and disconnects are reported to the caller. Each
 * startLobbyConnection is to be paired with endLobbyConnection, even after a failure, since the
 * host and ENet itself may still be up.
 */
#include "game/lobby_connection.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/dialog.h"
#include "engine/base/memory.h"
#include "game/lobby_link.h"
#include "game/protocol.h"

LobbyConnection lobbyConnection = {};

// Does not return, so startLobbyConnection can go on as if ENet were running.
void enetUnavailable() {
    qnShowErrorBox("Could not initialize ENet.", "Networking capabilities unavailable.");
    std::exit(-1);
}

// Splits at the last colon. "host:7777" gives port 7777 and a name length of 4; "host:70000" is
// out of range, so the default port is returned and the name length stays 10, colon included. The
// limit of five digits keeps the sum at 99999 or less, far from overflowing.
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

// The address of the lobby, or false when the name is empty or does not
// resolve (a blocking look-up through the system's resolver).
static bool resolveLobby(const char* hostText, ENetAddress* address) {
    size_t nameLength = 0;
    const uint16_t port = lobbyHostPort(hostText, &nameLength);
    if (nameLength == 0) return false;
    // The resolver needs a zero-terminated name, and in hostText a colon and port may follow it.
    char* name = static_cast<char*>(qnAlloc(nameLength + 1));
    std::memcpy(name, hostText, nameLength);
    name[nameLength] = 0;
    const bool resolved = enet_address_set_host(address, name) == 0;
    std::free(name);
    address->port = port;
    return resolved;
}

void startLobbyConnection(const char* hostText) {
    if (enet_initialize() != 0) enetUnavailable();
    lobbyConnection = {};
    lobbyConnection.enetStarted = true;
    // Set ahead of the steps that can fail, so each early return below leaves the state as failed.
    lobbyConnection.state = LinkFailed;
    lobbyPeer = nullptr;
    lobbyConnection.host = enet_host_create(nullptr, 1, LobbyChannels, 0, 0);
    if (!lobbyConnection.host) return;
    ENetAddress address = {};
    if (!resolveLobby(hostText ? hostText : "", &address)) return;
    lobbyPeer = enet_host_connect(lobbyConnection.host, &address, LobbyChannels, 0);
    if (lobbyPeer) lobbyConnection.state = LinkConnecting;
}

uint8_t serviceLobbyConnection() {
    ENetHost* host = lobbyConnection.host;
    if (!host) return ServiceQuiet;
    if (lobbyConnection.state != LinkConnecting && lobbyConnection.state != LinkConnected) return ServiceQuiet;
    ENetEvent event;
    // A negative answer (a socket error) is no event: the next frame tries
    // again, and ENet's own time-out ends a connection that stays silent.
    while (enet_host_service(host, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                if (lobbyConnection.state != LinkConnecting) break;
                lobbyConnection.state = LinkConnected;
                // Returns at once, leaving further events queued, so that the caller can install
                // its handlers before the first message is dispatched.
                return ServiceConnected;
            case ENET_EVENT_TYPE_DISCONNECT:
                // ENet has reset the peer already: nothing is sent back.
                lobbyConnection.state = lobbyConnection.state == LinkConnecting ? LinkFailed : LinkClosed;
                lobbyPeer = nullptr;
                return ServiceDisconnected;
            case ENET_EVENT_TYPE_RECEIVE:
                if (lobbyConnection.state == LinkConnected) dispatchLobbyMessage(event.packet);
                // A received packet belongs to the receiver and is freed whether dispatched or
                // not; handlers must copy what they keep.
                enet_packet_destroy(event.packet);
                break;
            default:
                break;
        }
    }
    return ServiceQuiet;
}

void endLobbyConnection() {
    if (!lobbyConnection.enetStarted) return;
    const bool clientLeaves = lobbyConnection.state == LinkConnecting || lobbyConnection.state == LinkConnected;
    // The host is destroyed right after, so an ordinary queued disconnect would never be sent;
    // this call sends it immediately and waits for no answer.
    if (clientLeaves && lobbyPeer) enet_peer_disconnect_now(lobbyPeer, 0);
    lobbyPeer = nullptr;
    if (lobbyConnection.host) enet_host_destroy(lobbyConnection.host);
    enet_deinitialize();
    lobbyConnection = {};
}
