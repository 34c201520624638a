#include "server/datagram.h"

#include <enet/enet.h>

#include <cstring>

DatagramKind readDatagram(const uint8_t* data, size_t size, ConnectRequest* request) {
    if (size < offsetof(ENetProtocolHeader, sentTime)) return DatagramUnreadable;
    uint16_t field;
    memcpy(&field, data, sizeof field);
    field = ENET_NET_TO_HOST_16(field);
    const uint16_t flags = field & ENET_PROTOCOL_HEADER_FLAG_MASK;
    const uint16_t peerId = field & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (peerId != ENET_PROTOCOL_MAXIMUM_PEER_ID) return DatagramForPeer;
    // Addressed to no peer: only a connection request that opens the
    // datagram makes ENet act on it. Anything else here is dropped: ENet
    // ignores it all the same, and a request the lobby cannot read (a
    // compressed one, when no compressor is set) never slips past the
    // limits.
    if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return DatagramUnreadable;
    const size_t header = flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? sizeof(ENetProtocolHeader)
                                                                      : offsetof(ENetProtocolHeader, sentTime);
    ENetProtocolConnect connect;
    if (size < header + sizeof connect) return DatagramUnreadable;
    memcpy(&connect, data + header, sizeof connect);
    if ((connect.header.command & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
        return DatagramUnreadable;
    const uint32_t channels = ENET_NET_TO_HOST_32(connect.channelCount);
    if (channels < ENET_PROTOCOL_MINIMUM_CHANNEL_COUNT || channels > ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT)
        return DatagramUnreadable;
    request->connectId = connect.connectID;
    request->channels = channels;
    return DatagramConnect;
}
