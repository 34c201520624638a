// The connection's life with real ENet on loopback, without the screens: the
// host and port taken from the -host= value, names that do not resolve, a
// lobby that never answers, the client leaving and the server leaving, and
// the fatal stop when ENet cannot start.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "game/lobby/lobby_connection.h"
#include "game/lobby/lobby_link.h"
#include "tests/support/enet_peer.h"

// ENet cannot fail to start on this platform (its start-up does nothing
// here), so this executable stands in front of the library's own
// enet_initialize and fails it when asked: the game's code is linked into
// this executable and calls this one.
static bool failEnetStart = false;

extern "C" int enet_initialize(void) {
    if (failEnetStart) return -1;
    using Start = int (*)();
    static Start real = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "enet_initialize"));
    return real ? real() : -1;
}

namespace {

struct PortCase {
    const char* text;
    size_t nameLength;
    uint16_t port;
};

TEST(LobbyHostPort, APlainNameUsesTheLobbyPortAndASuffixChoosesAnother) {
    const PortCase cases[] = {
        {"localhost", 9, 42069},
        {"lobby.example.org", 17, 42069},
        {"127.0.0.1:5000", 9, 5000},
        {"localhost:1", 9, 1},
        {"localhost:65535", 9, 65535},
        {"a:b:7", 3, 7},     // the last colon counts
        {":5000", 0, 5000},  // no name: does not resolve
        {"", 0, 42069},
        // Not a port: the whole text is the name, which does not resolve.
        {"localhost:", 10, 42069},
        {"localhost:0", 11, 42069},
        {"localhost:65536", 15, 42069},
        {"localhost:123456", 16, 42069},
        {"localhost:12a", 13, 42069},
        {"localhost:-1", 12, 42069},
        {"localhost:+80", 13, 42069},
    };
    for (const PortCase& c : cases) {
        size_t nameLength = 99;
        EXPECT_EQ(lobbyHostPort(c.text, &nameLength), c.port) << c.text;
        EXPECT_EQ(nameLength, c.nameLength) << c.text;
    }
}

class LobbyConnectionTest : public testing::Test {
protected:
    // Starts wait for the name's look-up, however slow the machine's
    // resolver: what follows a start is then the same on every machine.
    void SetUp() override { lobbyResolveWaitSeconds = 30; }
    const double savedResolveWait = lobbyResolveWaitSeconds;
    void TearDown() override {
        lobbyResolveWaitSeconds = savedResolveWait;
        endLobbyConnection();
        EXPECT_EQ(lobbyConnection.host, nullptr);
        EXPECT_EQ(lobbyLink.lobbyPeer, nullptr);
    }
    // Services the game's side and the test's endpoints until the game's
    // service reports something other than quiet.
    ServiceResult serviceUntilEvent(double timeoutSeconds) {
        ServiceResult got = ServiceQuiet;
        NetEndpoint::waitUntil(
            [&] {
                got = serviceLobbyConnection();
                return got != ServiceQuiet;
            },
            timeoutSeconds);
        return got;
    }
    // The server hears of the connection once the game's host has
    // acknowledged the server's answer: both sides are serviced meanwhile.
    static ENetPeer* acceptedBy(TestServer& server) {
        ENetPeer* peer = nullptr;
        NetEndpoint::waitUntil(
            [&] {
                EXPECT_EQ(serviceLobbyConnection(), ServiceQuiet);
                peer = server.waitConnection(0);
                return peer != nullptr;
            },
            10);
        return peer;
    }
};

TEST_F(LobbyConnectionTest, NamesThatDoNotResolveFailAtOnce) {
    // The machine's resolver answers at once for these (no name server
    // reachable, or a name that cannot exist).
    for (const char* host : {"", ":42069", "nonexistent.invalid", "localhost:0", "no such host"}) {
        SCOPED_TRACE(host);
        startLobbyConnection(host);
        EXPECT_EQ(lobbyConnection.state, LinkFailed);
        EXPECT_NE(lobbyConnection.host, nullptr);
        EXPECT_EQ(lobbyLink.lobbyPeer, nullptr);
        EXPECT_EQ(serviceLobbyConnection(), ServiceQuiet);
        endLobbyConnection();
        EXPECT_EQ(lobbyConnection.state, LinkIdle);
    }
}

// A look-up that outlasts the start's wait (forced here: no wait at all)
// goes on while frames do; a later service connects, or fails, and a visit
// may end while it is still under way.
TEST_F(LobbyConnectionTest, ALookUpLeftToLaterServices) {
    lobbyResolveWaitSeconds = 0;
    TestServer server;
    ASSERT_TRUE(server.listen());
    startLobbyConnection(("localhost:" + std::to_string(server.port())).c_str());
    EXPECT_EQ(lobbyConnection.state, LinkResolving);
    EXPECT_EQ(lobbyLink.lobbyPeer, nullptr);
    EXPECT_EQ(serviceUntilEvent(10), ServiceConnected);
    EXPECT_EQ(lobbyConnection.state, LinkConnected);
    ASSERT_NE(lobbyLink.lobbyPeer, nullptr);
    EXPECT_EQ(lobbyLink.lobbyPeer->address.port, server.port());
    endLobbyConnection();

    startLobbyConnection("nonexistent.invalid");
    EXPECT_EQ(lobbyConnection.state, LinkResolving);
    EXPECT_EQ(serviceUntilEvent(10), ServiceDisconnected);
    EXPECT_EQ(lobbyConnection.state, LinkFailed);
    EXPECT_EQ(lobbyLink.lobbyPeer, nullptr);
    EXPECT_EQ(serviceLobbyConnection(), ServiceQuiet);
    endLobbyConnection();

    // Ended at once: the look-up finishes on its own.
    for (int i = 0; i < 20; i++) {
        startLobbyConnection("localhost");
        endLobbyConnection();
        EXPECT_EQ(lobbyConnection.state, LinkIdle);
    }
}

TEST_F(LobbyConnectionTest, ConnectsToTheChosenPortWithOnePeerAndFourChannels) {
    TestServer server;
    ASSERT_TRUE(server.listen());
    startLobbyConnection(("localhost:" + std::to_string(server.port())).c_str());
    ASSERT_EQ(lobbyConnection.state, LinkConnecting);
    ASSERT_NE(lobbyLink.lobbyPeer, nullptr);
    EXPECT_EQ(lobbyConnection.host->peerCount, 1u);
    EXPECT_EQ(lobbyConnection.host->channelLimit, 4u);
    EXPECT_EQ(lobbyLink.lobbyPeer->channelCount, 4u);
    EXPECT_EQ(lobbyLink.lobbyPeer->address.port, server.port());

    EXPECT_EQ(serviceUntilEvent(10), ServiceConnected);
    EXPECT_EQ(lobbyConnection.state, LinkConnected);
    ENetPeer* client = acceptedBy(server);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->channelCount, 4u);
    EXPECT_EQ(client->eventData, 0u);

    // The client leaving tells the server at once.
    endLobbyConnection();
    EXPECT_TRUE(server.waitDisconnect(client));
}

TEST_F(LobbyConnectionTest, TheServerLeavingEndsTheConnectionWithNothingSentBack) {
    TestServer server;
    ASSERT_TRUE(server.listen());
    startLobbyConnection(("127.0.0.1:" + std::to_string(server.port())).c_str());
    ASSERT_EQ(serviceUntilEvent(10), ServiceConnected);
    ENetPeer* client = acceptedBy(server);
    ASSERT_NE(client, nullptr);
    enet_peer_disconnect(client, 0);
    EXPECT_EQ(serviceUntilEvent(10), ServiceDisconnected);
    EXPECT_EQ(lobbyConnection.state, LinkClosed);
    EXPECT_EQ(lobbyLink.lobbyPeer, nullptr);
    EXPECT_EQ(serviceLobbyConnection(), ServiceQuiet);
}

TEST_F(LobbyConnectionTest, ALobbyThatNeverAnswersFailsAfterEnetsOwnTimeOut) {
    SilentUdpPort silent;
    ASSERT_TRUE(silent.open());
    startLobbyConnection(("127.0.0.1:" + std::to_string(silent.port)).c_str());
    ASSERT_EQ(lobbyConnection.state, LinkConnecting);
    // ENet gives up after about 30 seconds without an answer.
    EXPECT_EQ(serviceUntilEvent(90), ServiceDisconnected);
    EXPECT_EQ(lobbyConnection.state, LinkFailed);
    EXPECT_EQ(lobbyLink.lobbyPeer, nullptr);
}

TEST(EnetUnavailable, ShowsTheMessageAndEndsWithExitCodeMinusOne) {
    // Under QUARN_NO_DIALOGS the box is skipped (nobody could click it
    // here); the message goes to standard error all the same.
    EXPECT_EXIT(
        {
            setenv("QUARN_NO_DIALOGS", "1", 1);
            failEnetStart = true;
            startLobbyConnection("localhost");
        },
        testing::ExitedWithCode(255), "Could not initialize ENet\\.: Networking capabilities unavailable\\.");
}

}  // namespace
