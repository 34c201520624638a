// A connection flood against the real rowdrop-lobby on loopback: an attacker
// process sends well-formed ENet connection requests from fresh ports of
// 127.0.0.2 at 400 a second and never answers, while real ENet clients
// connect from 127.0.0.1. With the default limits every client gets in
// within a second, the server's memory stays put and the log tells of the
// flood once; with the per-address limits off the same flood keeps
// newcomers out, so the test shows the defence, not a feeble attack.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/enet_peer.h"
#include "tests/support/lobby_server.h"

namespace {

constexpr double FloodSeconds = 8;
constexpr int FloodRate = 400;
constexpr double FillSeconds = 1.5;  // the flood runs this long before the first client tries
constexpr int Clients = 6;           // one a second after that
constexpr double ConnectWithin = 1;  // seconds

long residentKb(pid_t pid) {
    long kb = -1;
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", pid);
    if (FILE* f = fopen(path, "r")) {
        char line[256];
        while (fgets(line, sizeof line, f)) sscanf(line, "VmRSS: %ld", &kb);
        fclose(f);
    }
    return kb;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

struct FloodRun {
    std::vector<double> connectSeconds;  // each client's time to connect; negative: not within ConnectWithin
    long residentBeforeKb = 0, residentMostKb = 0;
    long sent = 0;  // requests the attacker sent
};

// Starts the flood, then one real client a second, each given ConnectWithin
// to connect; the clients stay connected. Returns when the flood is over.
FloodRun runFlood(LobbyServer& server) {
    FloodRun run;
    run.residentBeforeKb = run.residentMostKb = residentKb(server.child.pid());
    Child flood;
    EXPECT_TRUE(
        flood.start({"./connect_flood", "--port", std::to_string(server.port), "--to", "127.0.0.1", "--from",
                     "127.0.0.2", "--rate", std::to_string(FloodRate), "--seconds", std::to_string(FloodSeconds)}));
    const double started = secondsNow();
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int k = 0; k < Clients; k++) {
        NetEndpoint::waitUntil([&] { return secondsNow() - started >= FillSeconds + k; }, 30);
        clients.push_back(std::make_unique<TestClient>());
        const double asked = secondsNow();
        const bool connected = clients.back()->connect(server.port, "127.0.0.1", 4, ConnectWithin);
        run.connectSeconds.push_back(connected ? secondsNow() - asked : -1);
        run.residentMostKb = std::max(run.residentMostKb, residentKb(server.child.pid()));
    }
    NetEndpoint::waitUntil([&] { return !flood.running(); }, FloodSeconds + 20);
    const ChildResult r = flood.wait(5);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(sscanf(r.out.c_str(), "sent %ld", &run.sent), 1) << r.out;
    run.residentMostKb = std::max(run.residentMostKb, residentKb(server.child.pid()));
    for (size_t k = 0; k < clients.size(); k++)
        EXPECT_TRUE(run.connectSeconds[k] < 0 || clients[k]->connected()) << "client " << k << " lost in the flood";
    return run;
}

int inTime(const FloodRun& run) {
    int n = 0;
    for (double s : run.connectSeconds) n += s >= 0;
    return n;
}

std::string describe(const FloodRun& run) {
    std::string text = "connect times (s):";
    for (double s : run.connectSeconds) text += s >= 0 ? " " + std::to_string(s) : " late";
    return text + "; server RSS " + std::to_string(run.residentBeforeKb) + " kB before the flood, at most " +
           std::to_string(run.residentMostKb) + " kB during it";
}

}  // namespace

TEST(LobbyFlood, DefaultLimitsLetEveryClientInWithinASecond) {
    LobbyServer server;
    ASSERT_TRUE(server.start()) << server.log();
    const FloodRun run = runFlood(server);
    ASSERT_GT(run.sent, FloodRate * FloodSeconds * 0.9);
    EXPECT_EQ(inTime(run), Clients) << describe(run);
    // Dropped requests cost nothing to keep.
    EXPECT_LT(run.residentMostKb - run.residentBeforeKb, 8 * 1024) << describe(run);

    // One line as the spell starts and one with its counts once it is over,
    // nothing per request.
    const std::string started = "Z dropping connection requests from 127.0.0.2: ";
    const std::string ended = "no longer dropping connection requests from 127.0.0.2: ";
    ASSERT_TRUE(server.waitForLog(ended, 20)) << server.log();
    const std::string log = server.log();
    EXPECT_EQ(count(log, started), 1u) << log;
    EXPECT_EQ(count(log, ended), 1u) << log;
    EXPECT_EQ(count(log, "127.0.0.2"), 2u) << log;
    // Nearly all requests were dropped: at most a burst and the rate's worth
    // over the flood went through.
    unsigned long dropped = 0;
    ASSERT_EQ(sscanf(log.c_str() + log.find(ended) + ended.size(), "%lu dropped", &dropped), 1) << log;
    EXPECT_LE(dropped, static_cast<unsigned long>(run.sent));
    EXPECT_GE(dropped + 10 + 10 * FloodSeconds, static_cast<unsigned long>(run.sent)) << log;
}

TEST(LobbyFlood, WithoutPerAddressLimitsTheSameFloodLocksNewcomersOut) {
    LobbyServer server;
    ASSERT_TRUE(server.start({"--max-per-address", "0", "--connect-rate", "0"})) << server.log();
    const FloodRun run = runFlood(server);
    ASSERT_GT(run.sent, FloodRate * FloodSeconds * 0.9);
    // Each newcomer now competes with the flood for the room left for
    // handshakes, and most lose: here 1 in 6 got in within the second.
    EXPECT_LT(inTime(run), Clients) << describe(run);
    EXPECT_NE(server.log().find("Z dropping connection requests: 256 connections in their handshake"),
              std::string::npos)
        << server.log();
    EXPECT_EQ(server.log().find("dropping connection requests from"), std::string::npos) << server.log();
}
