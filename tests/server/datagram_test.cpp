// The lobby's first look at a datagram, on what a real ENet client sends:
// its connection request is read as one, with its id and channels, and the
// same bytes changed in each way that makes ENet ignore them are not.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "server/datagram.h"

namespace {

// What an ENet client host sends first when it connects asking for that
// many channels: caught on a plain UDP socket standing where a server would.
std::vector<uint8_t> realConnectRequest(size_t channels, uint32_t* connectId) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    timeval wait = {.tv_sec = 5, .tv_usec = 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

    ENetHost* client = enet_host_create(nullptr, 1, channels, 0, 0);
    ENetAddress server = {.host = a.sin_addr.s_addr, .port = ntohs(a.sin_port)};
    ENetPeer* peer = enet_host_connect(client, &server, channels, 0);
    *connectId = peer->connectID;
    enet_host_flush(client);
    std::vector<uint8_t> bytes(ENET_PROTOCOL_MAXIMUM_MTU);
    const ssize_t n = recv(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    enet_peer_reset(peer);
    enet_host_destroy(client);
    close(fd);
    return bytes;
}

struct Change {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
    DatagramKind kind;
};

}  // namespace

TEST(Datagram, RealConnectionRequestAndWhatENetWouldIgnore) {
    ASSERT_EQ(enet_initialize(), 0);
    uint32_t connectId = 0;
    const std::vector<uint8_t> request = realConnectRequest(4, &connectId);
    ASSERT_GE(request.size(), 4u);
    ConnectRequest read;
    ASSERT_EQ(readDatagram(request.data(), request.size(), &read), DatagramConnect);
    EXPECT_EQ(read.connectId, connectId);
    EXPECT_EQ(read.channels, 4u);

    // The peer field's flags and its sent time: where the command starts.
    const size_t command = request[0] & 0x80 ? 4 : 2;
    const size_t channelCount = command + 16;
    const Change changes[] = {
        {"addressed to peer 5", [](std::vector<uint8_t>& d) { d[0] = (d[0] & 0xf0), d[1] = 5; }, DatagramForPeer},
        {"to peer 5 in session 2", [](std::vector<uint8_t>& d) { d[0] = (d[0] & 0xc0) | 0x20, d[1] = 5; },
         DatagramForPeer},
        {"compressed", [](std::vector<uint8_t>& d) { d[0] |= 0x40; }, DatagramUnreadable},
        {"cut short", [](std::vector<uint8_t>& d) { d.pop_back(); }, DatagramUnreadable},
        {"only the peer field", [](std::vector<uint8_t>& d) { d.resize(2); }, DatagramUnreadable},
        {"a byte", [](std::vector<uint8_t>& d) { d.resize(1); }, DatagramUnreadable},
        {"a ping, not a request", [&](std::vector<uint8_t>& d) { d[command] = (d[command] & 0xf0) | 5; },
         DatagramUnreadable},
        {"no channels", [&](std::vector<uint8_t>& d) { d[channelCount + 3] = 0; }, DatagramUnreadable},
        {"256 channels",
         [&](std::vector<uint8_t>& d) {
             d[channelCount + 2] = 1;
             d[channelCount + 3] = 0;
         },
         DatagramUnreadable},
        {"255 channels", [&](std::vector<uint8_t>& d) { d[channelCount + 3] = 255; }, DatagramConnect},
        {"more commands after it",
         [](std::vector<uint8_t>& d) {
             d.insert(d.end(), {5, 0xff, 0, 2});
         },
         DatagramConnect},
    };
    for (const Change& c : changes) {
        std::vector<uint8_t> d = request;
        c.apply(d);
        EXPECT_EQ(readDatagram(d.data(), d.size(), &read), c.kind) << c.what;
    }
    enet_deinitialize();
}
