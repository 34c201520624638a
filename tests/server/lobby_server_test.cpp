// The real rowdrop-lobby process on a loopback port, with real ENet clients:
// announcements, names, invitations, whole matches to every end, rules that
// ignore bad moves, leaving mid-match, the move clock, floods, channels,
// signals, options, whole matches against its computer players, and a
// client that stops reading while hundreds of others churn.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "protocol/messages.h"
#include "rules/board.h"
#include "server/lobby_host.h"
#include "tests/support/drawn_game.h"
#include "tests/support/enet_peer.h"
#include "tests/support/lobby_messages.h"
#include "tests/support/lobby_server.h"

namespace {

using namespace lobbymsg;
using V = std::vector<std::string>;

// The next n messages a client receives, as hex.
V nextMessages(TestClient& c, size_t n) {
    V got;
    for (size_t i = 0; i < n; i++) {
        std::optional<Bytes> m = c.next();
        if (!m) {
            got.push_back("(nothing)");
            break;
        }
        got.push_back(hexBytes(*m));
    }
    return got;
}

class LobbyServerTest : public ::testing::Test {
protected:
    LobbyServer server;
    void SetUp() override { ASSERT_TRUE(server.start()) << server.log() << server.child.err(); }

    // Connects the clients one after the other and learns their ids from
    // the announcements, checking each newcomer hears of everyone present
    // (joined, name, status) and everyone else hears only of the newcomer.
    std::vector<PlayerId> join(const std::vector<TestClient*>& clients) {
        std::vector<PlayerId> ids(clients.size());
        EXPECT_TRUE(clients[0]->connect(server.port));
        for (size_t k = 1; k < clients.size(); k++) {
            EXPECT_TRUE(clients[k]->connect(server.port));
            const V got = nextMessages(*clients[k], 3 * k);
            if (k == 1) ids[0] = idIn(got[0]);
            V expected;
            for (size_t j = 0; j < k; j++) expected.insert(expected.end(), {J(ids[j]), N(ids[j]), S(ids[j], false)});
            EXPECT_EQ(got, expected);
            const V first = nextMessages(*clients[0], 1);
            ids[k] = idIn(first[0]);
            EXPECT_EQ(first, V{J(ids[k])});
            for (size_t j = 1; j < k; j++) EXPECT_EQ(nextMessages(*clients[j], 1), V{J(ids[k])});
        }
        return ids;
    }

    // A round trip that proves everything the sender sent before has been
    // handled: the sender changes its name and the observer waits for that.
    // Returns what the observer received before it.
    V sync(TestClient& sender, PlayerId senderId, TestClient& observer, const std::string& marker) {
        sender.send(setName(marker));
        V before;
        for (;;) {
            std::optional<Bytes> m = observer.next();
            if (!m) {
                before.push_back("(nothing)");
                return before;
            }
            if (hexBytes(*m) == N(senderId, marker)) return before;
            before.push_back(hexBytes(*m));
        }
    }

    // a invites b and b accepts: a plays red, b blue.
    void startMatch(TestClient& a, PlayerId aId, TestClient& b, PlayerId bId) {
        a.send(invite(bId));
        EXPECT_EQ(nextMessages(b, 1), V{I(aId)});
        b.send(accept(aId));
        EXPECT_EQ(nextMessages(a, 3), (V{Start(false, bId), Turn(false), S(bId, true)}));
        EXPECT_EQ(nextMessages(b, 3), (V{Start(true, aId), Turn(false), S(aId, true)}));
    }

    // Plays the columns, red first, each mover waiting for its turn, and
    // checks both players see every coin, turn and the result.
    void playToEnd(TestClient& red, TestClient& blue, PlayerId redId, PlayerId blueId, const std::vector<int>& columns,
                   uint8_t result) {
        int heights[7] = {};
        for (size_t i = 0; i < columns.size(); i++) {
            const bool blueMoves = i % 2;
            (blueMoves ? blue : red).send(drop(columns[i]));
            V expected = {Coin(columns[i], heights[columns[i]]++, blueMoves)};
            expected.push_back(i + 1 < columns.size() ? Turn(!blueMoves) : End(result));
            ASSERT_EQ(nextMessages(red, 2), expected) << "move " << i;
            ASSERT_EQ(nextMessages(blue, 2), expected) << "move " << i;
        }
        EXPECT_EQ(nextMessages(red, 1), V{S(blueId, false)});
        EXPECT_EQ(nextMessages(blue, 1), V{S(redId, false)});
    }
};

}  // namespace

TEST_F(LobbyServerTest, JoinsAndLeavesAreAnnouncedToOthers) {
    TestClient a, b, c;
    const std::vector<PlayerId> ids = join({&a, &b, &c});
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    ASSERT_TRUE(b.disconnect());
    EXPECT_EQ(nextMessages(a, 1), V{L(ids[1])});
    EXPECT_EQ(nextMessages(c, 1), V{L(ids[1])});
    // A newcomer now hears of the two left, never of itself, and a new id.
    TestClient e;
    ASSERT_TRUE(e.connect(server.port));
    const V got = nextMessages(e, 6);
    EXPECT_EQ(got, (V{J(ids[0]), N(ids[0]), S(ids[0], false), J(ids[2]), N(ids[2]), S(ids[2], false)}));
    const V seen = nextMessages(a, 1);
    EXPECT_EQ(seen, V{J(ids[2] + 1)});
    EXPECT_TRUE(server.waitForLog("leave #" + std::to_string(ids[1])));
    EXPECT_NE(server.log().find("join #" + std::to_string(ids[0]) + " from 127.0.0.1:"), std::string::npos);
}

TEST_F(LobbyServerTest, NamesLongEmptyAndWithControlBytes) {
    TestClient a, b;
    const std::vector<PlayerId> ids = join({&a, &b});
    struct Case {
        std::string sent, shown;
    };
    const Case cases[] = {
        {"Ada", "Ada"},
        {std::string(100, 'n'), std::string(32, 'n')},
        {std::string(31, 'e') + "\xc3\xa9", std::string(31, 'e')},
        {std::string("T\x1b[31mom\x00\x7f", 10), "T[31mom"},
        {"", ""},
        {"Zo\xc3\xab", "Zo\xc3\xab"},
        {"\x01\x02", ""},
    };
    for (const Case& c : cases) {
        a.send(setName(c.sent));
        EXPECT_EQ(nextMessages(b, 1), V{N(ids[0], c.shown)}) << hexBytes(Bytes(c.sent.begin(), c.sent.end()));
    }
    // A newcomer hears the current name.
    TestClient e;
    ASSERT_TRUE(e.connect(server.port));
    EXPECT_EQ(nextMessages(e, 3), (V{J(ids[0]), N(ids[0]), S(ids[0], false)}));
    EXPECT_TRUE(server.waitForLog("name #" + std::to_string(ids[0]) + ": \"Ada\""));
}

struct GameCase {
    const char* what;
    std::vector<int> columns;
    LobbyResult result;
};

TEST_F(LobbyServerTest, WholeMatchesToEveryEnd) {
    TestClient red, blue, watcher;
    const std::vector<PlayerId> ids = join({&red, &blue, &watcher});
    const GameCase cases[] = {
        {"red wins", {3, 4, 3, 4, 3, 4, 3}, ResultRedWins},
        {"blue wins", {0, 6, 1, 6, 2, 5, 0, 4, 1, 3}, ResultBlueWins},
        {"a drawn 42-move game", drawnGameColumns(), ResultStalemate},
    };
    for (const GameCase& g : cases) {
        SCOPED_TRACE(g.what);
        startMatch(red, ids[0], blue, ids[1]);
        EXPECT_EQ(nextMessages(watcher, 2), (V{S(ids[0], true), S(ids[1], true)}));
        playToEnd(red, blue, ids[0], ids[1], g.columns, g.result);
        EXPECT_EQ(nextMessages(watcher, 2), (V{S(ids[0], false), S(ids[1], false)}));
        EXPECT_TRUE(server.waitForLog(std::string(lobbyResultText(g.result))));
    }
    EXPECT_EQ(red.pending() + blue.pending() + watcher.pending(), 0u);
}

TEST_F(LobbyServerTest, OutOfTurnAndFullColumnDropsAreIgnored) {
    TestClient red, blue;
    const std::vector<PlayerId> ids = join({&red, &blue});
    blue.send(drop(0));  // before any match
    startMatch(red, ids[0], blue, ids[1]);
    blue.send(drop(3));  // out of turn
    red.send(drop(9));   // no such column
    EXPECT_EQ(sync(blue, ids[1], red, "b1"), V{});
    EXPECT_EQ(sync(red, ids[0], blue, "r1"), V{});
    // Fill column 2, then both try it.
    for (int i = 0; i < 6; i++) {
        (i % 2 ? blue : red).send(drop(2));
        EXPECT_EQ(nextMessages(red, 2), (V{Coin(2, i, i % 2), Turn(!(i % 2))}));
        nextMessages(blue, 2);
    }
    red.send(drop(2));
    EXPECT_EQ(sync(red, ids[0], blue, "r2"), V{});
    red.send(drop(5));
    EXPECT_EQ(nextMessages(blue, 2), (V{Coin(5, 0, false), Turn(true)}));
    EXPECT_TRUE(server.waitForLog("drop into a full column"));
    EXPECT_TRUE(server.waitForLog("drop out of turn"));
}

TEST_F(LobbyServerTest, OpponentLeavingMidMatchAbandonsIt) {
    TestClient red, blue, watcher;
    const std::vector<PlayerId> ids = join({&red, &blue, &watcher});
    startMatch(red, ids[0], blue, ids[1]);
    nextMessages(watcher, 2);
    red.send(drop(0));
    nextMessages(blue, 2);
    ASSERT_TRUE(red.disconnect());
    EXPECT_EQ(nextMessages(blue, 2), (V{End(ResultAbandoned), L(ids[0])}));
    EXPECT_EQ(nextMessages(watcher, 2), (V{S(ids[1], false), L(ids[0])}));
    // The one who stayed is free: the watcher can play with it.
    startMatch(watcher, ids[2], blue, ids[1]);
}

// A player who stops moving in a lobby with a 2-second move clock.
class MoveClockTest : public LobbyServerTest {
protected:
    void SetUp() override { ASSERT_TRUE(server.start({"--move-time", "2"})) << server.log() << server.child.err(); }
};

struct StopCase {
    const char* what;
    std::vector<int> columns;  // played before the player to move stops
};

TEST_F(MoveClockTest, APlayerWhoStopsMovingLosesAndBothAreFree) {
    TestClient red, blue, watcher;
    const std::vector<PlayerId> ids = join({&red, &blue, &watcher});
    EXPECT_TRUE(server.waitForLog("move clock: 2 s a move"));
    const StopCase cases[] = {
        {"red never makes its first move", {}},
        {"blue stops after a move each", {3, 3, 4}},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.what);
        startMatch(red, ids[0], blue, ids[1]);
        EXPECT_EQ(nextMessages(watcher, 2), (V{S(ids[0], true), S(ids[1], true)}));
        int heights[BoardColumns] = {};
        for (size_t i = 0; i < c.columns.size(); i++) {
            const bool blueMoves = i % 2;
            (blueMoves ? blue : red).send(drop(c.columns[i]));
            const V expected = {Coin(c.columns[i], heights[c.columns[i]]++, blueMoves), Turn(!blueMoves)};
            ASSERT_EQ(nextMessages(red, 2), expected);
            ASSERT_EQ(nextMessages(blue, 2), expected);
        }
        const bool blueLate = c.columns.size() % 2;
        TestClient& late = blueLate ? blue : red;
        TestClient& waited = blueLate ? red : blue;
        const PlayerId lateId = blueLate ? ids[1] : ids[0], waitedId = blueLate ? ids[0] : ids[1];
        const double stopped = secondsNow();
        // The one who waited is told the other abandoned the match, the slow
        // one that the other side won; everyone hears both are free.
        EXPECT_EQ(nextMessages(waited, 2), (V{End(ResultAbandoned), S(lateId, false)}));
        EXPECT_GT(secondsNow() - stopped, 1.0) << "ended long before the move time";
        EXPECT_EQ(nextMessages(late, 2), (V{End(blueLate ? ResultRedWins : ResultBlueWins), S(waitedId, false)}));
        EXPECT_EQ(nextMessages(watcher, 2), (V{S(ids[0], false), S(ids[1], false)}));
        const std::string line = "match #" + std::to_string(ids[0]) + " vs #" + std::to_string(ids[1]) +
                                 " ends after " + std::to_string(c.columns.size()) +
                                 " moves: " + (blueLate ? "blue" : "red") + " ran out of time (2 s)";
        EXPECT_TRUE(server.waitForLog(line)) << server.log();
        EXPECT_TRUE(red.connected());
        EXPECT_TRUE(blue.connected());
    }
    // Free: the watcher and the slow one play a match, in time, to its end.
    startMatch(watcher, ids[2], blue, ids[1]);
    EXPECT_EQ(nextMessages(red, 2), (V{S(ids[2], true), S(ids[1], true)}));
    playToEnd(watcher, blue, ids[2], ids[1], {0, 1, 0, 1, 0, 1, 0}, ResultRedWins);
    EXPECT_EQ(nextMessages(red, 2), (V{S(ids[2], false), S(ids[1], false)}));
    EXPECT_EQ(red.pending() + blue.pending() + watcher.pending(), 0u);
}

TEST_F(LobbyServerTest, SecondInviteWhileBusyIsIgnored) {
    TestClient a, b, c;
    const std::vector<PlayerId> ids = join({&a, &b, &c});
    startMatch(a, ids[0], b, ids[1]);
    nextMessages(c, 2);
    c.send(invite(ids[0]));  // to a busy player
    a.send(invite(ids[2]));  // from a busy player
    EXPECT_EQ(sync(c, ids[2], a, "c1"), V{});
    EXPECT_EQ(sync(a, ids[0], c, "a1"), V{});
    // b accepting a second time, or accepting c, starts nothing.
    b.send(accept(ids[0]));
    b.send(accept(ids[2]));
    EXPECT_EQ(sync(b, ids[1], c, "b1"), V{});
    EXPECT_TRUE(server.waitForLog("invitation to a busy player"));
    EXPECT_TRUE(server.waitForLog("invitation while in a match"));
}

TEST_F(LobbyServerTest, ClientOnOtherChannels) {
    TestClient red, blue;
    const std::vector<PlayerId> ids = join({&red, &blue});
    red.send(setName("R"), 3);
    EXPECT_EQ(nextMessages(blue, 1), V{N(ids[0], "R")});
    red.send(invite(ids[1]), 1);
    EXPECT_EQ(nextMessages(blue, 1), V{I(ids[0])});
    blue.send(accept(ids[0]), 2);
    nextMessages(red, 3);
    nextMessages(blue, 3);
    red.send(drop(4), 3);
    EXPECT_EQ(nextMessages(blue, 2), (V{Coin(4, 0, false), Turn(true)}));
    EXPECT_EQ(nextMessages(red, 2), (V{Coin(4, 0, false), Turn(true)}));
    // A client that asked for one channel only is served all the same.
    TestClient one;
    ASSERT_TRUE(one.connect(server.port, "127.0.0.1", 1));
    EXPECT_EQ(nextMessages(one, 6).size(), 6u);
    one.send(setName("one"));
    EXPECT_EQ(nextMessages(red, 2), (V{J(ids[1] + 1), N(ids[1] + 1, "one")}));
}

TEST_F(LobbyServerTest, FloodingClientIsDisconnectedWhileHonestOnesPlay) {
    TestClient red, blue, flooder;
    const std::vector<PlayerId> ids = join({&red, &blue, &flooder});
    startMatch(red, ids[0], blue, ids[1]);
    // Thousands of messages at once, reliable and not.
    for (int i = 0; i < 3000 && flooder.connected(); i++) flooder.send(invite(ids[0]), 0, i % 2);
    EXPECT_TRUE(flooder.waitDisconnected(30));
    EXPECT_TRUE(server.waitForLog("disconnected for flooding")) << server.log();
    // The flooder's invitations never reached the busy player; its leaving did.
    EXPECT_EQ(nextMessages(red, 1), V{L(ids[2])});
    EXPECT_EQ(nextMessages(blue, 1), V{L(ids[2])});
    playToEnd(red, blue, ids[0], ids[1], {0, 1, 0, 1, 0, 1, 0}, ResultRedWins);
    EXPECT_TRUE(red.connected());
    EXPECT_TRUE(blue.connected());
    EXPECT_EQ(sync(blue, ids[1], red, "done"), V{});
}

TEST_F(LobbyServerTest, OversizedMessagesAreRefused) {
    TestClient big, watcher, other;
    const std::vector<PlayerId> ids = join({&big, &watcher, &other});
    // Up to 1 KiB is a message like any other (the name is cut)...
    std::string kib(1023, 'k');
    big.send(setName(kib));
    EXPECT_EQ(nextMessages(watcher, 1), V{N(ids[0], std::string(32, 'k'))});
    // ...beyond, ENet refuses it before the lobby sees it, and serves the
    // others as before.
    big.send(setName(std::string(4000, 'b')));
    for (int i = 0; i < 5; i++) EXPECT_EQ(sync(other, ids[2], watcher, "o" + std::to_string(i)), V{}) << i;
    EXPECT_EQ(server.log().find(std::string(32, 'b')), std::string::npos);
}

TEST_F(LobbyServerTest, SignalsDisconnectEveryoneAndExitZero) {
    TestClient a, b;
    join({&a, &b});
    server.child.signal(SIGTERM);
    EXPECT_TRUE(a.waitDisconnected());
    EXPECT_TRUE(b.waitDisconnected());
    const ChildResult r = server.child.wait(20);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("stopping: disconnecting 2 players"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("stopped"), std::string::npos);

    LobbyServer other;
    ASSERT_TRUE(other.start());
    TestClient c;
    ASSERT_TRUE(c.connect(other.port));
    other.child.signal(SIGINT);
    EXPECT_TRUE(c.waitDisconnected());
    const ChildResult r2 = other.child.wait(20);
    EXPECT_TRUE(r2.exited);
    EXPECT_EQ(r2.exitCode, 0);
}

// The usage text and the error lines, byte for byte.
const char* const UsageText =
    "Usage: rowdrop-lobby [options]\n"
    "The Rowdrop lobby server: players meet, invite each other and play\n"
    "four-in-a-row matches that the server referees.\n"
    "\n"
    "  --port N          UDP port to listen on (default 42069; 0 picks a free one)\n"
    "  --address A       address or host name to listen on (default: any)\n"
    "  --max-players N   most players connected at once, 1 to 4095 (default 1024)\n"
    "  --max-per-address N\n"
    "                    most connections from one address, established or in\n"
    "                    their handshake, 0 to 4095 (default 32; 0: no limit)\n"
    "  --connect-rate R  new connections one address may ask for a second, R at\n"
    "                    once at most, 0 to 100000 (default 10; 0: no limit)\n"
    "  --bots LIST       computer players to add, one for each level in LIST\n"
    "                    (easy, medium, hard or perfect, separated by commas, at\n"
    "                    most 16; default: none)\n"
    "  --bot-delay MS    the computer players' pause before they accept an\n"
    "                    invitation and before each move, 0 to 10000 milliseconds\n"
    "                    (default 500)\n"
    "  --move-time SECONDS\n"
    "                    how long the player to move may take over one move, 0\n"
    "                    to 3600 seconds (default 180; 0: no limit); the player who\n"
    "                    takes longer loses the match\n"
    "  --help            show this text\n"
    "  --version         show the program's name and version\n"
    "\n"
    "Connection requests over a limit are dropped unanswered. At most a quarter\n"
    "of --max-players may be in their handshake at once (with a per-address\n"
    "limit, at most half of them from one address); a handshake not done\n"
    "within 5 seconds is given up.\n"
    "\n"
    "Computer players join before anyone connects, so they hold the lowest ids.\n"
    "They never invite anyone; a free one accepts every invitation, one match\n"
    "at a time, and plays blue. They take no place of --max-players.\n"
    "\n"
    "Logs one line per event on standard output. SIGINT or SIGTERM disconnects\n"
    "every player and exits with code 0.\n";

struct BadCommandLine {
    std::vector<std::string> args;
    const char* error;
};

TEST(LobbyServerOptions, HelpBadOptionsAndBusyPort) {
    const ChildResult help = runChild({lobbyServerPath(), "--help"}, {}, 20);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, UsageText);
    const BadCommandLine bad[] = {
        {{"--port", "70000"}, "--port takes a number from 0 to 65535, not \"70000\""},
        {{"--port"}, "--port needs a value"},
        {{"--max-players", "0"}, "--max-players takes a number from 1 to 4095, not \"0\""},
        {{"--max-players", "4096"}, "--max-players takes a number from 1 to 4095, not \"4096\""},
        {{"--colour", "red"}, "unknown option --colour"},
        {{"--port=abc"}, "--port takes a number from 0 to 65535, not \"abc\""},
        {{"--address="}, "--address needs a value"},
        {{"--max-per-address", "-1"}, "--max-per-address takes a number from 0 to 4095, not \"-1\""},
        {{"--max-per-address=4096"}, "--max-per-address takes a number from 0 to 4095, not \"4096\""},
        {{"--connect-rate", "2.5"}, "--connect-rate takes a number from 0 to 100000, not \"2.5\""},
        {{"--connect-rate=100001"}, "--connect-rate takes a number from 0 to 100000, not \"100001\""},
        {{"--connect-rate"}, "--connect-rate needs a value"},
        {{"--bots", "expert"}, "--bots: unknown level \"expert\" (easy, medium, hard or perfect)"},
        {{"--bots=easy,perfekt"}, "--bots: unknown level \"perfekt\" (easy, medium, hard or perfect)"},
        {{"--bots", "easy,,hard"}, "--bots: an empty level in \"easy,,hard\" (easy, medium, hard or perfect)"},
        {{"--bots", "easy,"}, "--bots: an empty level in \"easy,\" (easy, medium, hard or perfect)"},
        {{"--bots="}, "--bots needs a value"},
        {{"--bots"}, "--bots needs a value"},
        {{"--bots", "easy,easy,easy,easy,easy,easy,easy,easy,easy,easy,easy,easy,easy,easy,easy,easy,easy"},
         "--bots takes at most 16 levels, not 17"},
        {{"--bot-delay", "-1"}, "--bot-delay takes a number from 0 to 10000, not \"-1\""},
        {{"--bot-delay=10001"}, "--bot-delay takes a number from 0 to 10000, not \"10001\""},
        {{"--bot-delay", "0.5"}, "--bot-delay takes a number from 0 to 10000, not \"0.5\""},
        {{"--move-time", "3601"}, "--move-time takes a number from 0 to 3600, not \"3601\""},
        {{"--move-time=-5"}, "--move-time takes a number from 0 to 3600, not \"-5\""},
        {{"--move-time", "2.5"}, "--move-time takes a number from 0 to 3600, not \"2.5\""},
        {{"--move-time=3m"}, "--move-time takes a number from 0 to 3600, not \"3m\""},
        {{"--move-time"}, "--move-time needs a value"},
    };
    for (const BadCommandLine& c : bad) {
        std::vector<std::string> argv = {lobbyServerPath()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ChildResult r = runChild(argv, {}, 20);
        EXPECT_EQ(r.exitCode, 2) << c.args[0];
        EXPECT_EQ(r.err, std::string("rowdrop-lobby: ") + c.error + "\n\n" + UsageText);
    }
    // A port already taken is a clear failure, not a silent one.
    LobbyServer first;
    ASSERT_TRUE(first.start());
    const ChildResult busy =
        runChild({lobbyServerPath(), "--address", "127.0.0.1", "--port", std::to_string(first.port)}, {}, 20);
    EXPECT_EQ(busy.exitCode, 1);
    EXPECT_NE(busy.err.find("cannot listen"), std::string::npos) << busy.err;
}

TEST(LobbyServerOptions, MaxPlayersIsHeld) {
    LobbyServer server;
    ASSERT_TRUE(server.start({"--max-players", "2"}));
    TestClient a, b, c;
    ASSERT_TRUE(a.connect(server.port));
    ASSERT_TRUE(b.connect(server.port));
    // ENet answers nothing when every slot is taken: the attempt times out.
    c.enetTimeoutMs = 2000;
    EXPECT_FALSE(c.connect(server.port, "127.0.0.1", 4, 60));
    EXPECT_TRUE(a.connected());
    EXPECT_TRUE(b.connected());
    EXPECT_NE(server.log().find("at most 2 players"), std::string::npos);
}

TEST(LobbyServerOptions, MaxPerAddressIsHeld) {
    LobbyServer server;
    ASSERT_TRUE(server.start({"--max-per-address", "2"}));
    TestClient a, b, c, other;
    ASSERT_TRUE(a.connect(server.port));
    ASSERT_TRUE(b.connect(server.port));
    // A third from the same address goes unanswered; another address is
    // served as before.
    c.enetTimeoutMs = 2000;
    EXPECT_FALSE(c.connect(server.port, "127.0.0.1", 4, 60));
    other.sourceAddress = "127.0.0.3";
    ASSERT_TRUE(other.connect(server.port));
    EXPECT_TRUE(server.waitForLog("join #3 from 127.0.0.3:")) << server.log();
    // A place given back is a place to take.
    ASSERT_TRUE(a.disconnect());
    TestClient d;
    EXPECT_TRUE(d.connect(server.port));
    const std::string log = server.log();
    const std::string refused = "Z dropping connection requests from 127.0.0.1: at its limit of 2 connections";
    EXPECT_NE(log.find(refused), std::string::npos) << log;
    EXPECT_EQ(log.find(refused), log.rfind(refused)) << log;
}

// Hundreds of players from this machine's one address, joining as fast as
// they can: the per-address limits are off.
class BigLobbyTest : public LobbyServerTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start({"--max-per-address", "0", "--connect-rate", "0"})) << server.log();
    }
};

TEST_F(BigLobbyTest, NewcomerToABigLobbyHearsOfEveryoneInOrder) {
    // Enough players that the newcomer's announcements exceed what the
    // server hands ENet at once and go out in step with acknowledgements.
    std::vector<std::unique_ptr<TestClient>> crowd;
    for (int i = 0; i < 400; i++) {
        crowd.push_back(std::make_unique<TestClient>());
        ASSERT_TRUE(crowd.back()->connect(server.port));
        crowd.back()->send(setName("p" + std::to_string(i)));
    }
    // Everyone has heard of the last one's name: all names are in.
    ASSERT_TRUE(NetEndpoint::waitUntil([&] { return server.log().find("name #400:") != std::string::npos; }, 30));
    TestClient newcomer;
    ASSERT_TRUE(newcomer.connect(server.port));
    const V got = nextMessages(newcomer, 3 * crowd.size());
    V expected;
    for (size_t i = 0; i < crowd.size(); i++) {
        const PlayerId id = static_cast<PlayerId>(i + 1);
        expected.insert(expected.end(), {J(id), N(id, "p" + std::to_string(i)), S(id, false)});
    }
    EXPECT_EQ(got, expected);
    // And every player hears of the newcomer after all it heard before.
    for (auto& c : crowd) {
        std::optional<Bytes> m;
        V seen;
        while (seen.empty() || seen.back() != J(401)) {
            m = c->next();
            if (!m) break;
            seen.push_back(hexBytes(*m));
        }
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), J(401));
    }
}

// A player's list as its client builds it from the messages: for every
// player announced and not gone, the latest name and status (as hex).
struct ListModel {
    std::map<PlayerId, std::pair<std::string, std::string>> players;
    void see(const Bytes& m) {
        if (m.size() < 5) return;
        const PlayerId id = readPlayerId(m.data() + 1);
        switch (m[0]) {
        case MsgPlayerJoined: players[id]; break;
        case MsgPlayerLeft: players.erase(id); break;
        case MsgPlayerName: players[id].first = hexBytes(m); break;
        case MsgPlayerStatus: players[id].second = hexBytes(m); break;
        default: break;
        }
    }
};

// The resident set of a process, in kB, from /proc.
long residentKb(pid_t pid) {
    const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("VmRSS:");
    return at == std::string::npos ? -1 : atol(status.c_str() + at + 6);
}

// Hundreds of players join, rename, play and leave while one client in a
// match stops reading for three seconds (its connection, not the game: ENet
// drops a peer silent for five). The server holds at most one entry per
// player for it, its memory stays flat, and when the client reads again
// its opponent's move comes behind no more than one window of the list's
// news, its own move is answered ahead of the rest of it, and the list it
// ends with is the one a newcomer is given.
// A big lobby whose server's memory is read: with AddressSanitizer's
// quarantine off, freed memory is used again, as without it.
class StalledClientTest : public LobbyServerTest {
protected:
    void SetUp() override {
        const char* asan = getenv("ASAN_OPTIONS");
        server.extraEnv = {std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":quarantine_size_mb=0"};
        ASSERT_TRUE(server.start({"--max-per-address", "0", "--connect-rate", "0"})) << server.log();
    }
};

void pumpFor(double seconds) {
    NetEndpoint::waitUntil([] { return false; }, seconds);
}

TEST_F(StalledClientTest, AClientThatStopsReadingGetsItsMovesFirstAndTheRightList) {
    TestClient watched, opponent;
    const std::vector<PlayerId> ids = join({&watched, &opponent});
    startMatch(watched, ids[0], opponent, ids[1]);
    watched.send(drop(0));
    ASSERT_EQ(nextMessages(watched, 2), (V{Coin(0, 0, false), Turn(true)}));
    ASSERT_EQ(nextMessages(opponent, 2), (V{Coin(0, 0, false), Turn(true)}));
    ListModel seen;
    for (const std::string& id : {J(ids[1]), N(ids[1]), S(ids[1], false), S(ids[1], true)}) seen.see(fromHex(id));

    std::vector<std::unique_ptr<TestClient>> crowd;
    auto joinCrowd = [&](int count) {
        for (int i = 0; i < count; i++) {
            crowd.push_back(std::make_unique<TestClient>());
            ASSERT_TRUE(crowd.back()->connect(server.port));
        }
    };
    joinCrowd(200);
    const PlayerId lastBefore = ids[1] + 200;
    crowd.back()->send(setName("last"));
    // The watched client has heard of all of them, and holds nothing unread.
    for (std::optional<Bytes> m; (m = watched.next());) {
        seen.see(*m);
        if (hexBytes(*m) == N(lastBefore, "last")) break;
    }
    pumpFor(0.2);
    while (watched.pending()) seen.see(*watched.next(0));
    const long rssBefore = residentKb(server.child.pid());
    ASSERT_GT(rssBefore, 0);

    watched.paused = true;
    const double stalled = secondsNow();
    // Forty more join, fewer when the machine is slow: the stall must end
    // before ENet's timeout.
    for (int i = 0; i < 40 && secondsNow() - stalled < 1.5; i++) joinCrowd(1);
    opponent.send(drop(1));
    // Twice: pairs of the crowd start matches, everyone renames, some
    // leave (ending their matches), and the reds move. Queued without a
    // service each, so that the stall stays short.
    const double joined = secondsNow() - stalled;
    const size_t n = crowd.size();
    auto idOf = [&](size_t i) { return ids[1] + 1 + static_cast<PlayerId>(i); };
    auto pair = [&](size_t i) { return crowd[i] && crowd[i + 1]; };
    auto queue = [&](size_t i, const Bytes& m) {
        enet_peer_send(crowd[i]->peer(), 0, enet_packet_create(m.data(), m.size(), ENET_PACKET_FLAG_RELIABLE));
    };
    long rssRound[2] = {};
    for (int round = 0; round < 2; round++) {
        for (size_t i = 0; i + 1 < n; i += 2)
            if (pair(i)) queue(i, invite(idOf(i + 1)));
        pumpFor(0.1);
        for (size_t i = 0; i + 1 < n; i += 2)
            if (pair(i)) queue(i + 1, accept(idOf(i)));
        for (size_t i = 0; i < n; i++)
            if (crowd[i]) queue(i, setName("r" + std::to_string(round) + "-" + std::to_string(i)));
        pumpFor(0.1);
        for (size_t i = 1 + 2 * static_cast<size_t>(round); i < n; i += 12) crowd[i].reset();
        for (size_t i = 0; i + 1 < n; i += 2)
            if (crowd[i]) queue(i, drop(3));
        pumpFor(0.1);
        rssRound[round] = residentKb(server.child.pid());
    }
    const double stallTook = secondsNow() - stalled;
    ASSERT_LT(stallTook, 4.5) << "ENet drops a peer silent for five seconds; the joins took " << joined << " s";
    pumpFor(3.0 - stallTook);
    const long rssAfter = residentKb(server.child.pid());
    watched.paused = false;

    // The opponent's move first, behind at most the list's news that was
    // already on its way.
    size_t bytesBefore = 0;
    V firstAfter;
    for (std::optional<Bytes> m; (m = watched.next());) {
        if (hexBytes(*m) == Coin(1, 0, true)) break;
        seen.see(*m);
        bytesBefore += m->size();
        firstAfter.push_back(hexBytes(*m));
    }
    EXPECT_LE(bytesBefore, LobbyInFlightBytes) << firstAfter.size() << " messages";
    EXPECT_EQ(nextMessages(watched, 1), V{Turn(false)});
    // Its own move is answered ahead of the list's news still held (what
    // it had already read is no answer to wait for).
    while (watched.pending()) seen.see(*watched.next(0));
    watched.send(drop(0));
    size_t newsAhead = 0;
    for (std::optional<Bytes> m; (m = watched.next());) {
        if (hexBytes(*m) == Coin(0, 1, false)) break;
        seen.see(*m);
        newsAhead += m->size();
    }
    EXPECT_LE(newsAhead, LobbyInFlightBytes);
    EXPECT_EQ(nextMessages(watched, 1), V{Turn(true)});

    // A newcomer is given the server's list; the watched client's ends the
    // same once it has read up to the newcomer's join, the latest news.
    TestClient newcomer;
    ASSERT_TRUE(newcomer.connect(server.port));
    const PlayerId newcomerId = ids[1] + static_cast<PlayerId>(n) + 1;
    size_t newsAfter = 0;
    for (std::optional<Bytes> m; (m = watched.next());) {
        seen.see(*m);
        newsAfter++;
        if (hexBytes(*m) == J(newcomerId)) break;
    }
    EXPECT_GT(newsAfter, 50u) << "the news held for it went after its own move";
    size_t present = 2;
    for (const auto& c : crowd) present += c != nullptr;
    ListModel given;
    for (const std::string& m : nextMessages(newcomer, 3 * present)) given.see(fromHex(m));
    given.players.erase(ids[0]);
    seen.players.erase(newcomerId);
    EXPECT_EQ(seen.players.size(), present - 1);
    EXPECT_TRUE(seen.players == given.players);

    // The longest queue the server held, from its stop line: within one
    // entry per player present (a leaving counts once more), and long.
    server.child.signal(SIGTERM);
    ASSERT_TRUE(server.waitForLog("stopped"));
    const std::string log = server.log();
    const size_t at = log.find("held messages: longest queue ");
    ASSERT_NE(at, std::string::npos) << log;
    const long longest = atol(log.c_str() + at + strlen("held messages: longest queue "));
    EXPECT_GT(longest, 200) << log.substr(at, 200);
    EXPECT_LE(longest, static_cast<long>(2 * (n + 3))) << log.substr(at, 200);
    // Flat: after the newcomers' first round (their own lists, the lobby's
    // and ENet's room for them), the churn and the stall take no more than
    // the allocator's own steps. (At this size a queue of every message
    // would be some tens of kB; the bound above is the sharper check.)
    EXPECT_LT(rssAfter - rssRound[0], 4096) << rssBefore << " kB before the stall, " << rssRound[0] << " and "
                                            << rssRound[1] << " kB after each round, " << rssAfter << " kB at its end";
}

TEST(LobbyComputerPlayers, HoldTheFirstIdsInListOrder) {
    LobbyServer server;
    ASSERT_TRUE(server.start({"--bots", "EASY,medium,Hard,perfect,Perfect"})) << server.child.err();
    TestClient c;
    ASSERT_TRUE(c.connect(server.port));
    const char* const names[] = {"Easy", "Medium", "Hard", "Perfect", "Perfect"};
    V expected;
    for (PlayerId id = 1; id <= 5; id++)
        expected.insert(expected.end(), {J(id), N(id, std::string("Computer (") + names[id - 1] + ")"), S(id, false)});
    EXPECT_EQ(nextMessages(c, expected.size()), expected);
    EXPECT_TRUE(server.waitForLog("join #6 from 127.0.0.1:"));
    const std::string log = server.log();
    EXPECT_NE(log.find("join #1: computer player \"Computer (Easy)\""), std::string::npos) << log;
    EXPECT_NE(log.find("5 computer players, pausing 500 ms"), std::string::npos) << log;
}

// A real client plays whole matches against the real server's Perfect
// computer player, with no pause: random legal moves for red, checked coin
// by coin against its own copy of the board.
class LobbyComputerMatch : public LobbyServerTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start({"--bots", "perfect", "--bot-delay", "0"})) << server.child.err();
    }

    // Reads one coin, checks it falls where the rules say and applies it;
    // then the next message, which is returned.
    std::string coinThenNext(TestClient& c, Board* board, bool blue, int column) {
        const V got = nextMessages(c, 2);
        if (got.size() != 2) return "(nothing)";
        const Bytes coin = fromHex(got[0]);
        EXPECT_EQ(coin.size(), 4u) << got[0];
        if (coin.size() != 4 || coin[0] != MsgCoinPlaced) return "(no coin)";
        if (column >= 0) {
            EXPECT_EQ(static_cast<int>(coin[1]), column);
        }
        EXPECT_EQ(static_cast<int>(coin[2]), lowestEmptyRow(board, coin[1])) << got[0];
        EXPECT_EQ(coin[3] != 0, blue) << got[0];
        const int row = dropIntoColumn(board, coin[1], blue ? CellBlue : CellRed);
        if (row >= 0 && checkWin(board, coin[1], row, blue ? CellBlue : CellRed)) {
            EXPECT_EQ(got[1], End(blue ? ResultBlueWins : ResultRedWins));
        }
        return got[1];
    }

    // Red's random moves until the match ends; returns the MsgMatchEnd.
    std::string playAsRed(TestClient& c, std::mt19937* rng) {
        Board board;
        for (int move = 0; move < BoardCells; move += 2) {
            std::vector<int> free;
            for (int col = 0; col < BoardColumns; col++)
                if (lowestEmptyRow(&board, col) >= 0) free.push_back(col);
            const int column = free[(*rng)() % free.size()];
            // At most 16 messages a second: well within the message budget.
            NetEndpoint::waitUntil([] { return false; }, 0.06);
            c.send(drop(column));
            std::string next = coinThenNext(c, &board, false, column);
            if (next != Turn(true)) return next;
            next = coinThenNext(c, &board, true, -1);
            if (next != Turn(false)) return next;
        }
        return "(no end)";
    }
};

TEST_F(LobbyComputerMatch, PerfectWinsWholeMatchesAndIsFreeAgain) {
    TestClient player, watcher;
    ASSERT_TRUE(player.connect(server.port));
    const V computer = {J(1), N(1, "Computer (Perfect)"), S(1, false)};
    EXPECT_EQ(nextMessages(player, 3), computer);
    ASSERT_TRUE(watcher.connect(server.port));
    const V seen = nextMessages(watcher, 6);
    ASSERT_EQ(seen.size(), 6u);
    const PlayerId me = idIn(seen[3]);
    EXPECT_EQ(seen, (V{computer[0], computer[1], computer[2], J(me), N(me), S(me, false)}));
    EXPECT_EQ(nextMessages(player, 1), V{J(me + 1)});
    std::mt19937 rng(1414);
    for (int match = 0; match < 2; match++) {
        SCOPED_TRACE(match);
        player.send(invite(1));
        EXPECT_EQ(nextMessages(player, 3), (V{Start(false, 1), Turn(false), S(1, true)}));
        EXPECT_EQ(nextMessages(watcher, 2), (V{S(me, true), S(1, true)}));
        EXPECT_EQ(playAsRed(player, &rng), End(ResultBlueWins));
        // Free again: everyone hears it, and it can be invited again.
        EXPECT_EQ(nextMessages(player, 1), V{S(1, false)});
        EXPECT_EQ(nextMessages(watcher, 2), (V{S(me, false), S(1, false)}));
    }
    EXPECT_EQ(player.pending() + watcher.pending(), 0u);
    const std::string log = server.log();
    const std::string match = "match #" + std::to_string(me) + " (red) vs #1 (blue) starts";
    EXPECT_NE(log.find(match), log.rfind(match)) << "two matches started: " << log;
    EXPECT_NE(log.find("invite #" + std::to_string(me) + " -> #1"), std::string::npos);
    EXPECT_NE(log.find("match #" + std::to_string(me) + " vs #1 ends after"), std::string::npos);
    EXPECT_EQ(log.find("invite #1 ->"), std::string::npos) << "a computer player never invites";
    EXPECT_EQ(log.find("ignored from #1"), std::string::npos) << log;
}
