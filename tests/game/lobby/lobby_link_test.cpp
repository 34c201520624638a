// The client's ENet side of the protocol with real packets on loopback:
// what sendLobbyMessage puts on the wire, and dispatchLobbyMessage on
// packets that arrive on any channel.
#include <gtest/gtest.h>

#include <string>

#include "game/lobby/lobby_link.h"
#include "tests/support/enet_peer.h"

namespace {

// A client host made the way the game makes it: one peer, 4 channels.
struct GameHost {
    ENetHost* host = enet_host_create(nullptr, 1, 4, 0, 0);
    ENetPeer* peer = nullptr;
    ~GameHost() {
        lobbyLink.lobbyPeer = nullptr;
        if (peer && peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(peer, 0);
        enet_host_destroy(host);
    }
    // Services the game's host and the test server until an event comes.
    bool nextEvent(ENetEvent* e, double timeout = 10) {
        return NetEndpoint::waitUntil([&] { return enet_host_service(host, e, 0) > 0; }, timeout);
    }
    bool connect(uint16_t port) {
        ENetAddress a;
        enet_address_set_host(&a, "127.0.0.1");
        a.port = port;
        peer = enet_host_connect(host, &a, 4, 0);
        ENetEvent e;
        return peer && nextEvent(&e) && e.type == ENET_EVENT_TYPE_CONNECT;
    }
};

// Every handler call as text, in the string the context points to.
std::string calls;
std::string& callsOf(void* context) { return *static_cast<std::string*>(context); }
void onName(void* c, PlayerId id, const uint8_t* name, size_t n) {
    callsOf(c) += "name " + std::to_string(id) + " '" + std::string(reinterpret_cast<const char*>(name), n) + "';";
}
void onStatus(void* c, PlayerId id, bool busy) {
    callsOf(c) += "status " + std::to_string(id) + (busy ? " busy;" : " free;");
}
void onTurn(void* c, bool blue) { callsOf(c) += blue ? "turn blue;" : "turn red;"; }
void onStart(void* c, bool blue, PlayerId opp) {
    callsOf(c) += std::string("start ") + (blue ? "blue" : "red") + " vs " + std::to_string(opp) + ";";
}
void onEnd(void* c, LobbyResult r) { callsOf(c) += std::string("end ") + lobbyResultText(r) + ";"; }

class LobbyLinkTest : public ::testing::Test {
protected:
    TestServer server;
    GameHost game;
    ENetPeer* serverSide = nullptr;
    void SetUp() override {
        ASSERT_TRUE(game.host);
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(game.connect(server.port()));
        // The server hears of the connection once the game's host has
        // serviced (acknowledged) it.
        ASSERT_TRUE(NetEndpoint::waitUntil(
            [&] {
                ENetEvent e;
                while (enet_host_service(game.host, &e, 0) > 0) {}
                serverSide = server.waitConnection(0);
                return serverSide != nullptr;
            },
            10));
        lobbyLink.lobbyPeer = game.peer;
        lobbyLink.lobbyHandlers = {};
        calls.clear();
    }
};

TEST_F(LobbyLinkTest, SendQueuesOneReliablePacketOnChannelZero) {
    uint8_t m[LobbyFixedMessageMax];
    ASSERT_TRUE(sendLobbyMessage(m, encodeInvite(m, 1)));
    uint8_t name[8];
    ASSERT_TRUE(sendLobbyMessage(name, encodeSetName(name, reinterpret_cast<const uint8_t*>("Ada"), 3)));
    ASSERT_TRUE(sendLobbyMessage(m, encodeDropCoin(m, 4)));
    // ENet sends at the next service of the game's host.
    const char* expected[] = {"01 01 00 00 00", "00 41 64 61", "66 04"};
    for (const char* want : expected) {
        ENetEvent e;
        enet_host_service(game.host, &e, 0);
        std::optional<NetEvent> got = server.next();
        ASSERT_TRUE(got) << want;
        EXPECT_EQ(hexBytes(got->bytes), want);
        EXPECT_EQ(got->channel, 0);
        EXPECT_TRUE(got->flags & ENET_PACKET_FLAG_RELIABLE);
    }
}

TEST_F(LobbyLinkTest, SendWithoutAConnectionQueuesNothing) {
    uint8_t m[LobbyFixedMessageMax];
    lobbyLink.lobbyPeer = nullptr;
    EXPECT_FALSE(sendLobbyMessage(m, encodeDropCoin(m, 0)));
    // A peer that is no longer connected refuses the packet, which must not
    // leak (the sanitizer build checks).
    lobbyLink.lobbyPeer = game.peer;
    enet_peer_disconnect_now(serverSide, 0);
    ENetEvent e;
    ASSERT_TRUE(game.nextEvent(&e));
    ASSERT_EQ(e.type, ENET_EVENT_TYPE_DISCONNECT);
    EXPECT_FALSE(sendLobbyMessage(m, encodeDropCoin(m, 0)));
}

TEST_F(LobbyLinkTest, DispatchHandlesMessagesOnEveryChannel) {
    lobbyLink.lobbyHandlers.context = &calls;
    lobbyLink.lobbyHandlers.onPlayerName = onName;
    lobbyLink.lobbyHandlers.onPlayerStatus = onStatus;
    lobbyLink.lobbyHandlers.onTurn = onTurn;
    lobbyLink.lobbyHandlers.onMatchStart = onStart;
    lobbyLink.lobbyHandlers.onMatchEnd = onEnd;
    struct Case {
        Bytes bytes;
        const char* expect;
    };
    const Case cases[] = {
        {{0, 3, 0, 0, 0, 'B', 'o'}, "name 3 'Bo';"},
        {{6, 3, 0, 0, 0, 1}, "status 3 busy;"},
        {{6, 3, 0, 0, 0}, ""},  // too short
        {{103, 1, 3, 0, 0, 0}, "start blue vs 3;"},
        {{103, 1, 3, 0, 0}, ""},        // too short
        {{101, 0, 0xee}, "turn red;"},  // extra byte ignored
        {{102, 3, 5}, ""},              // too short, and no handler set
        {{100, 7}, "end Blue wins!;"},
        {{4, 9, 0, 0, 0}, ""},      // no handler set
        {{}, ""},                   // empty
        {{42, 1, 2, 3, 4, 5}, ""},  // unknown type
    };
    int channel = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(hexBytes(c.bytes));
        calls.clear();
        ASSERT_TRUE(server.send(serverSide, c.bytes, channel));
        ENetEvent e;
        ASSERT_TRUE(game.nextEvent(&e));
        ASSERT_EQ(e.type, ENET_EVENT_TYPE_RECEIVE);
        EXPECT_EQ(e.channelID, channel);
        dispatchLobbyMessage(e.packet);
        enet_packet_destroy(e.packet);
        EXPECT_EQ(calls, c.expect);
        channel = (channel + 1) % 4;
    }
}

}  // namespace
