// The client's side of the lobby connection that touches ENet: sending a
// message to the server and handing a received packet to its handler.
#pragma once
#include <enet/enet.h>

#include <cstddef>

#include "protocol/messages.h"

// The client's end of the link, as the screens and the connection see it.
struct LobbyLink {
    // The server's peer while connected, else null. Set by the code that
    // makes and ends the connection.
    ENetPeer* lobbyPeer = nullptr;
    // Handlers of the server's messages; the lobby and match screens fill
    // them in. Unset handlers are skipped.
    LobbyHandlers lobbyHandlers = {};
};

// One link per process: the click callbacks that send (invite, accept,
// drop) get only their box.
extern LobbyLink lobbyLink;

// Queues the bytes as one reliable packet to lobbyLink.lobbyPeer on channel 0; ENet
// sends it at the next service of the host. False (nothing queued) with no
// peer or when ENet refuses the packet.
bool sendLobbyMessage(const void* bytes, size_t count);

// Calls the handler for one received packet when it is long enough for its
// type (see dispatchLobbyBytes). The channel it came on does not matter. The
// caller destroys the packet afterwards.
void dispatchLobbyMessage(const ENetPacket* packet);
