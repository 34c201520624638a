// Arbitrary bytes as a datagram arriving at the lobby's ENet host: the first
// look reads nothing past the end, never lets through anything addressed to
// no peer but a connection request ENet would act on, and reads that
// request's fields where ENet does.
#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "server/datagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that any read past its end is caught.
    std::vector<uint8_t> bytes(data, data + size);
    ConnectRequest request;
    const DatagramKind kind = readDatagram(bytes.data(), bytes.size(), &request);
    if (size < 2) {
        if (kind != DatagramUnreadable) abort();
        return 0;
    }
    const unsigned field = static_cast<unsigned>(data[0]) << 8 | data[1];
    const bool toNoPeer = (field & 0x0FFF) == ENET_PROTOCOL_MAXIMUM_PEER_ID;
    if ((kind == DatagramForPeer) == toNoPeer) abort();
    if (kind != DatagramConnect) return 0;
    // Byte by byte, without ENet's structures: the sent time is there when
    // its flag is, then the command, then the connect fields.
    if (field & 0x4000) abort();  // compressed
    const size_t command = field & 0x8000 ? 4 : 2;
    if (size < command + 48 || (data[command] & 0x0F) != 2) abort();
    const uint8_t* channels = data + command + 16;
    const uint32_t count = static_cast<uint32_t>(channels[0]) << 24 | static_cast<uint32_t>(channels[1]) << 16 |
                           static_cast<uint32_t>(channels[2]) << 8 | channels[3];
    if (count < 1 || count > 255 || request.channels != count) abort();
    uint32_t id;
    memcpy(&id, data + command + 40, sizeof id);
    if (request.connectId != id) abort();
    return 0;
}
