// The first look at a datagram arriving at the lobby's ENet host, before
// ENet sees it: is it a request for a new connection? Reads ENet's protocol
// header as the lobby's host receives it: no compressor and no checksum are
// set, so the header is the peer field and, when flagged, the sent time.
#pragma once
#include <cstddef>
#include <cstdint>

enum DatagramKind : uint8_t {
    DatagramForPeer,     // addressed to a peer ENet may hold: ENet's business
    DatagramConnect,     // a well-formed connection request
    DatagramUnreadable,  // addressed to no peer, yet no well-formed request: ENet would drop it too
};

struct ConnectRequest {
    uint32_t connectId = 0;  // as sent, unconverted (ENet compares it so)
    uint32_t channels = 0;   // channels asked for
};

// Classifies the datagram's bytes; for DatagramConnect fills request.
DatagramKind readDatagram(const uint8_t* data, size_t size, ConnectRequest* request);
