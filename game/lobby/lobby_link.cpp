/*
 * Queues outgoing messages for the server and feeds received packets to the handlers in lobbyLink.
 */
#include "game/lobby/lobby_link.h"

LobbyLink lobbyLink;

bool sendLobbyMessage(const void* bytes, size_t count) {
    if (!lobbyLink.lobbyPeer) return false;
    // The packet holds its own copy, so the caller may free bytes after the call.
    ENetPacket* packet = enet_packet_create(bytes, count, ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return false;
    // ENet takes the packet only when the send succeeds.
    if (enet_peer_send(lobbyLink.lobbyPeer, 0, packet) < 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void dispatchLobbyMessage(const ENetPacket* packet) {
    dispatchLobbyBytes(packet->data, packet->dataLength, &lobbyLink.lobbyHandlers);
}
