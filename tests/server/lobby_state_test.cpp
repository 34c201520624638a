// The lobby's rules, driven directly (no networking, time passed in): who
// hears of whom and in which order, names, invitations, matches refereed to
// every end, the move clock, and the message-rate budget.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "protocol/messages.h"
#include "tests/server/lobby_driver.h"
#include "tests/support/drawn_game.h"
#include "tests/support/lobby_messages.h"

namespace {

using namespace lobbymsg;
using V = std::vector<std::string>;

class LobbyState : public ::testing::Test {
protected:
    LobbyDriver d;
    void TearDown() override {
        EXPECT_EQ(d.fault, "");
        EXPECT_EQ(lobbyCheck(&d.lobby), "");
    }
    bool logged(const std::string& text) const {
        for (const std::string& line : d.log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    void clearAll() {
        for (auto& [id, v] : d.clients) v.inbox.clear();
    }
    // a invites b, b accepts: a plays red.
    void startMatch(PlayerId a, PlayerId b) {
        d.send(a, invite(b));
        d.send(b, accept(a));
        ASSERT_EQ(d.lobby.players.at(a).opponent, b);
        clearAll();
    }
    // Plays columns alternately, red first, one move every 100 ms.
    void play(PlayerId red, PlayerId blue, const std::vector<int>& columns) {
        for (size_t i = 0; i < columns.size(); i++) {
            d.now += 0.1;
            d.send(i % 2 ? blue : red, drop(columns[i]));
        }
    }
};

TEST_F(LobbyState, IdsAreDistinctAndNeverReused) {
    std::set<PlayerId> seen;
    for (int round = 0; round < 50; round++) {
        const PlayerId a = d.connect(), b = d.connect();
        EXPECT_TRUE(seen.insert(a).second);
        EXPECT_TRUE(seen.insert(b).second);
        EXPECT_NE(a, 0u);
        d.disconnect(round % 2 ? a : b);
    }
}

TEST_F(LobbyState, NewcomerHearsOfEveryoneBeforeOthersHearOfIt) {
    const PlayerId a = d.connect();
    EXPECT_EQ(hexAll(d.take(a)), V{});  // never told of itself
    d.send(a, setName("alice"));
    const PlayerId b = d.connect();
    EXPECT_EQ(hexAll(d.take(b)), (V{J(a), N(a, "alice"), S(a, false)}));
    EXPECT_EQ(hexAll(d.take(a)), V{J(b)});
    const PlayerId c = d.connect();
    startMatch(b, c);
    const PlayerId e = d.connect();
    EXPECT_EQ(hexAll(d.take(e)), (V{J(a), N(a, "alice"), S(a, false), J(b), N(b), S(b, true), J(c), N(c), S(c, true)}));
    for (PlayerId other : {a, b, c}) EXPECT_EQ(hexAll(d.take(other)), V{J(e)});
    EXPECT_TRUE(logged("join #4"));

    d.disconnect(a);
    for (PlayerId other : {b, c, e}) EXPECT_EQ(hexAll(d.take(other)), V{L(a)}) << other;
    EXPECT_TRUE(logged("leave #1"));
}

struct NameCase {
    const char* what;
    std::string sent;
    std::string shown;  // "" : the default name (a 5-byte MsgPlayerName)
};

TEST_F(LobbyState, NamesAreCleanedCutAndBroadcast) {
    const PlayerId a = d.connect(), b = d.connect();
    clearAll();
    const NameCase cases[] = {
        {"plain", "Ada", "Ada"},
        {"UTF-8 kept", "Zo\xc3\xab \xe2\x98\x85", "Zo\xc3\xab \xe2\x98\x85"},
        {"40 bytes cut to 32", std::string(40, 'x'), std::string(32, 'x')},
        {"cut before a 2-byte character split by the limit", std::string(31, 'a') + "\xc3\xa9", std::string(31, 'a')},
        {"cut before a 3-byte character split by the limit", std::string(30, 'a') + "\xe2\x82\xac!",
         std::string(30, 'a')},
        {"a character ending at the limit is kept", std::string(30, 'a') + "\xc3\xa9" + "b",
         std::string(30, 'a') + "\xc3\xa9"},
        {"control bytes removed",
         std::string("A\x01"
                     "d\na\x7f\x00!",
                     8),
         "Ada!"},
        {"control bytes do not count toward the limit", std::string(20, '\t') + std::string(32, 'y'),
         std::string(32, 'y')},
        {"empty after cleaning: default", "\x01\x02\x1f", ""},
        {"a name again", "Bo", "Bo"},
        {"one byte asks for the default", "", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        d.now += 1;
        d.send(a, setName(c.sent));
        EXPECT_EQ(hexAll(d.take(b)), V{N(a, c.shown)});
        EXPECT_EQ(hexAll(d.take(a)), V{});
        EXPECT_EQ(d.lobby.players.at(a).name, c.shown);
    }
    // The same name again changes nothing and is not sent again.
    d.now += 1;
    d.send(a, setName("Bo"));
    d.take(b);
    d.now += 1;
    d.send(a, setName("B\x01o"));
    EXPECT_EQ(hexAll(d.take(b)), V{});
    EXPECT_TRUE(logged("name #1: \"Bo\""));
    EXPECT_TRUE(logged("name #1: (default)"));
}

TEST_F(LobbyState, InviteAndAcceptStartAMatch) {
    const PlayerId a = d.connect(), b = d.connect(), c = d.connect();
    clearAll();
    d.send(a, invite(b));
    EXPECT_EQ(hexAll(d.take(b)), V{I(a)});
    EXPECT_EQ(hexAll(d.take(a)), V{});
    EXPECT_EQ(hexAll(d.take(c)), V{});
    d.send(b, accept(a));
    // The inviter plays red and moves first.
    EXPECT_EQ(hexAll(d.take(a)), (V{Start(false, b), Turn(false), S(b, true)}));
    EXPECT_EQ(hexAll(d.take(b)), (V{Start(true, a), Turn(false), S(a, true)}));
    EXPECT_EQ(hexAll(d.take(c)), (V{S(a, true), S(b, true)}));
    EXPECT_TRUE(logged("match #1 (red) vs #2 (blue) starts"));
}

TEST_F(LobbyState, InvitationsThatAreIgnored) {
    const PlayerId a = d.connect(), b = d.connect(), c = d.connect(), e = d.connect();
    startMatch(c, e);
    struct Case {
        const char* what;
        PlayerId from, to;
        const char* log;
    };
    const Case cases[] = {
        {"to itself", a, a, "invitation to itself"},
        {"to an absent player", a, 99, "invitation to an absent player"},
        {"to a busy player", a, c, "invitation to a busy player"},
        {"while in a match", c, a, "invitation while in a match"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        d.log.clear();
        d.send(k.from, invite(k.to));
        for (PlayerId p : {a, b, c, e}) EXPECT_EQ(hexAll(d.take(p)), V{});
        EXPECT_TRUE(logged(k.log));
    }
    d.send(a, invite(b));
    EXPECT_EQ(hexAll(d.take(b)), V{I(a)});
    d.send(a, invite(b));
    EXPECT_EQ(hexAll(d.take(b)), V{}) << "an open invitation is not sent twice";
}

TEST_F(LobbyState, AcceptanceNeedsAnOpenInvitation) {
    const PlayerId a = d.connect(), b = d.connect(), c = d.connect(), e = d.connect();
    clearAll();
    d.send(b, accept(a));  // never invited
    d.send(a, accept(a));
    d.send(a, accept(77));
    EXPECT_EQ(d.lobby.matches.size(), 0u);

    // Withdrawn when the inviter starts another match...
    d.send(a, invite(b));
    d.send(a, invite(c));
    d.send(c, accept(a));
    d.send(b, accept(a));
    EXPECT_EQ(d.lobby.players.at(b).opponent, 0u);
    // ...and when either side leaves.
    d.send(e, invite(b));
    d.disconnect(e);
    const PlayerId f = d.connect();
    d.send(b, accept(e));
    EXPECT_EQ(d.lobby.players.at(b).opponent, 0u);
    d.send(b, invite(f));
    d.disconnect(f);
    EXPECT_TRUE(d.lobby.players.at(b).invited.empty());
    EXPECT_EQ(d.lobby.matches.size(), 1u);
    EXPECT_TRUE(logged("acceptance of an invitation never made"));
}

TEST_F(LobbyState, InvitedPlayerWhoStartsAnotherMatchWithdrawsIt) {
    const PlayerId a = d.connect(), b = d.connect(), c = d.connect();
    d.send(a, invite(b));
    d.send(c, invite(b));
    d.send(b, accept(c));
    d.send(b, accept(a));  // b is busy now, the invitation gone
    EXPECT_EQ(d.lobby.players.at(a).opponent, 0u);
    EXPECT_TRUE(d.lobby.players.at(a).invited.empty());
}

struct GameCase {
    const char* what;
    std::vector<int> columns;
    LobbyResult result;
};

TEST_F(LobbyState, MatchesAreRefereedToTheirEnd) {
    const GameCase cases[] = {
        {"red wins vertically", {0, 1, 0, 1, 0, 1, 0}, ResultRedWins},
        {"blue wins horizontally", {0, 1, 0, 2, 6, 3, 0, 4}, ResultBlueWins},
        {"a drawn 42-move game", drawnGameColumns(), ResultStalemate},
    };
    const PlayerId red = d.connect(), blue = d.connect(), watcher = d.connect();
    for (const GameCase& g : cases) {
        SCOPED_TRACE(g.what);
        startMatch(red, blue);
        play(red, blue, g.columns);
        // Each move: the coin to both, then the next turn, until the end.
        V expected;
        int heights[BoardColumns] = {};
        for (size_t i = 0; i < g.columns.size(); i++) {
            const bool blueMoved = i % 2;
            expected.push_back(Coin(g.columns[i], heights[g.columns[i]]++, blueMoved));
            if (i + 1 < g.columns.size()) expected.push_back(Turn(!blueMoved));
        }
        expected.push_back(End(g.result));
        V forRed = expected, forBlue = expected;
        forRed.push_back(S(blue, false));
        forBlue.push_back(S(red, false));
        EXPECT_EQ(hexAll(d.take(red)), forRed);
        EXPECT_EQ(hexAll(d.take(blue)), forBlue);
        EXPECT_EQ(hexAll(d.take(watcher)), (V{S(red, false), S(blue, false)}));
        EXPECT_EQ(d.lobby.matches.size(), 0u);
        EXPECT_TRUE(logged(lobbyResultText(g.result)));
        d.now += 10;
    }
}

TEST_F(LobbyState, DropsThatAreIgnored) {
    const PlayerId red = d.connect(), blue = d.connect(), other = d.connect();
    d.send(other, drop(0));  // outside a match
    startMatch(red, blue);
    d.send(blue, drop(3));  // out of turn
    d.send(red, drop(7));   // no such column
    d.send(red, drop(255));
    EXPECT_EQ(hexAll(d.take(red)), V{});
    // Fill column 2 (red, blue, red, blue, red, blue), then red drops into it.
    play(red, blue, {2, 2, 2, 2, 2, 2});
    d.take(red);
    d.take(blue);
    d.send(red, drop(2));
    d.send(blue, drop(2));
    EXPECT_EQ(hexAll(d.take(red)), V{});
    EXPECT_EQ(hexAll(d.take(blue)), V{});
    d.send(red, drop(3));
    EXPECT_EQ(hexAll(d.take(blue)), (V{Coin(3, 0, false), Turn(true)}));
    for (const char* why : {"drop outside a match", "drop out of turn", "drop into a column that does not exist",
                            "drop into a full column"})
        EXPECT_TRUE(logged(why)) << why;
}

TEST_F(LobbyState, LeavingMidMatchAbandonsIt) {
    const PlayerId red = d.connect(), blue = d.connect(), watcher = d.connect();
    startMatch(red, blue);
    play(red, blue, {3, 3, 4});
    d.take(blue);
    d.disconnect(red);
    EXPECT_EQ(hexAll(d.take(blue)), (V{End(ResultAbandoned), L(red)}));
    EXPECT_EQ(hexAll(d.take(watcher)), (V{S(blue, false), L(red)}));
    EXPECT_EQ(d.lobby.players.at(blue).opponent, 0u);
    EXPECT_TRUE(logged("red left"));
    // The one who stayed can play again at once.
    const PlayerId next = d.connect();
    startMatch(next, blue);
}

struct OutOfTimeCase {
    const char* what;
    std::vector<int> columns;  // played in time before the player to move stops
    bool blueLate;             // who then runs out of time
};

TEST_F(LobbyState, ThePlayerToMoveWhoRunsOutOfTimeLosesTheMatch) {
    d.lobby.limits.moveSeconds = 30;
    const PlayerId red = d.connect(), blue = d.connect(), watcher = d.connect();
    const OutOfTimeCase cases[] = {
        {"red's first move", {}, false},
        {"blue's first move", {3}, true},
        {"a later move of red's", {3, 4, 3, 4}, false},
        {"a later move of blue's", {0, 6, 1, 5, 2}, true},
    };
    for (const OutOfTimeCase& c : cases) {
        SCOPED_TRACE(c.what);
        d.now += 100;
        startMatch(red, blue);
        play(red, blue, c.columns);
        clearAll();
        const double turnStarted = d.now;
        // The host may sleep until the clock's next look, never past the
        // deadline.
        EXPECT_LE(lobbyDeadlineWait(&d.lobby, d.now), 30);
        d.now = turnStarted + 29.999;
        d.runClock();
        EXPECT_EQ(hexAll(d.take(watcher)), V{});
        EXPECT_EQ(d.lobby.matches.size(), 1u);
        d.now = turnStarted + 30;
        d.runClock();
        const PlayerId late = c.blueLate ? blue : red, waited = c.blueLate ? red : blue;
        // The one who waited hears what it hears of a player who leaves; the
        // slow one, still there, hears that it lost. Both are free again.
        EXPECT_EQ(hexAll(d.take(late)), (V{End(c.blueLate ? ResultRedWins : ResultBlueWins), S(waited, false)}));
        EXPECT_EQ(hexAll(d.take(waited)), (V{End(ResultAbandoned), S(late, false)}));
        EXPECT_EQ(hexAll(d.take(watcher)), (V{S(red, false), S(blue, false)}));
        EXPECT_EQ(d.lobby.matches.size(), 0u);
        const std::string line = "match #" + std::to_string(red) + " vs #" + std::to_string(blue) + " ends after " +
                                 std::to_string(c.columns.size()) + " moves: " + (c.blueLate ? "blue" : "red") +
                                 " ran out of time (30 s)";
        EXPECT_TRUE(logged(line)) << line;
        // Nothing is left for the clock to do.
        d.now += 1000;
        d.runClock();
        EXPECT_EQ(hexAll(d.take(watcher)), V{});
        EXPECT_TRUE(std::isinf(lobbyDeadlineWait(&d.lobby, d.now)));
    }
    EXPECT_EQ(d.lobby.stats.outOfTime, std::size(cases));
    EXPECT_EQ(d.lobby.stats.matchesEnded, std::size(cases));
    // The one who ran out can play again at once.
    startMatch(red, blue);
}

TEST_F(LobbyState, AMoveJustInTimeStartsTheNextPlayersClock) {
    // Times in quarters of a second, which sums of doubles hold exactly.
    d.lobby.limits.moveSeconds = 30;
    const PlayerId red = d.connect(), blue = d.connect();
    startMatch(red, blue);
    d.now = 29.75;
    d.runClock();
    d.send(red, drop(3));
    d.now = 30;  // red's deadline, long after its move
    d.runClock();
    d.now = 59.5;
    d.runClock();
    d.send(blue, drop(3));
    d.now = 89.25;
    d.runClock();
    ASSERT_EQ(d.lobby.matches.size(), 1u);
    EXPECT_EQ(hexAll(d.take(red)), (V{Coin(3, 0, false), Turn(true), Coin(3, 1, true), Turn(false)}));
    // A move made at its deadline is too late: the match ended first.
    d.now = 89.5;
    d.send(red, drop(4));
    EXPECT_EQ(hexAll(d.take(red)), (V{End(ResultBlueWins), S(blue, false)}));
    EXPECT_EQ(hexAll(d.take(blue)),
              (V{Coin(3, 0, false), Turn(true), Coin(3, 1, true), Turn(false), End(ResultAbandoned), S(red, false)}));
    EXPECT_TRUE(logged("ends after 2 moves: red ran out of time"));
    EXPECT_TRUE(logged("ignored from #1: drop outside a match"));
}

TEST_F(LobbyState, MovesCostTheClockNothingAndMatchesRunOutInOrder) {
    d.lobby.limits.moveSeconds = 10;
    std::vector<PlayerId> ids;
    for (int i = 0; i < 8; i++) ids.push_back(d.connect());
    // Four matches, started a second apart.
    for (int i = 0; i < 4; i++) {
        d.now = i;
        startMatch(ids[2 * i], ids[2 * i + 1]);
    }
    EXPECT_EQ(d.lobby.deadlines.size(), 4u);
    // The first match plays a drawn game, a move every 100 ms: its clock
    // entry stays the one it had.
    d.now = 3.5;
    play(ids[0], ids[1], drawnGameColumns());
    EXPECT_EQ(d.lobby.deadlines.size(), 4u);
    EXPECT_EQ(d.lobby.stats.matchesEnded, 1u);
    // The second match keeps moving in time, the other two stop: they run
    // out at 12 and 13, in that order, and the second's entry is put back
    // at its current turn's deadline.
    d.now = 10.5;
    d.send(ids[2], drop(0));
    d.now = 13;
    d.runClock();
    EXPECT_EQ(d.lobby.stats.outOfTime, 2u);
    const std::string third = "match #" + std::to_string(ids[4]) + " vs #" + std::to_string(ids[5]);
    const std::string fourth = "match #" + std::to_string(ids[6]) + " vs #" + std::to_string(ids[7]);
    size_t thirdAt = d.log.size(), fourthAt = d.log.size();
    for (size_t i = 0; i < d.log.size(); i++) {
        if (d.log[i].find(third + " ends after 0 moves: red ran out") == 0) thirdAt = i;
        if (d.log[i].find(fourth + " ends after 0 moves: red ran out") == 0) fourthAt = i;
    }
    EXPECT_LT(thirdAt, fourthAt);
    EXPECT_LT(fourthAt, d.log.size());
    ASSERT_EQ(d.lobby.deadlines.size(), 1u);
    EXPECT_DOUBLE_EQ(d.lobby.deadlines[0].due, 20.5);
    EXPECT_DOUBLE_EQ(lobbyDeadlineWait(&d.lobby, d.now), 7.5);
    d.now = 20.5;
    d.runClock();
    EXPECT_EQ(d.lobby.stats.outOfTime, 3u);
    EXPECT_TRUE(logged("ends after 1 moves: blue ran out of time (10 s)"));
    EXPECT_TRUE(d.lobby.deadlines.empty());
}

TEST_F(LobbyState, MoveTimeZeroNeverEndsAMatch) {
    d.lobby.limits.moveSeconds = 0;
    const PlayerId red = d.connect(), blue = d.connect();
    startMatch(red, blue);
    EXPECT_TRUE(std::isinf(lobbyDeadlineWait(&d.lobby, d.now)));
    d.now += 1e7;
    d.runClock();
    play(red, blue, {0, 1});
    d.now += 1e7;
    d.runClock();
    ASSERT_EQ(d.lobby.matches.size(), 1u);
    play(red, blue, {0, 1, 0, 1, 0});
    EXPECT_EQ(hexAll(d.take(red)).back(), S(blue, false));
    EXPECT_EQ(d.lobby.stats.outOfTime, 0u);
    EXPECT_TRUE(logged("ends after 7 moves: " + std::string(lobbyResultText(ResultRedWins))));
}

struct LeaveAtDeadlineCase {
    const char* what;
    bool redLeaves;      // red, whose time runs out; else blue, who waits
    bool clockFirst;     // the host's look at the clock comes before the departure
    LobbyResult stayer;  // the result the one who stays hears
    bool freedFirst;     // it hears the other is free before it hears that it left
    const char* log;     // how the match ended
};

TEST_F(LobbyState, LeavingAsTheTimeRunsOutEndsTheMatchOnce) {
    d.lobby.limits.moveSeconds = 5;
    const PlayerId watcher = d.connect();
    const LeaveAtDeadlineCase cases[] = {
        {"the slow one leaves, then the clock", true, false, ResultAbandoned, false, "red left"},
        {"the clock, then the slow one leaves", true, true, ResultAbandoned, true, "red ran out of time"},
        {"the one who waits leaves, then the clock", false, false, ResultAbandoned, false, "blue left"},
        {"the clock, then the one who waits leaves", false, true, ResultBlueWins, true, "red ran out of time"},
    };
    for (const LeaveAtDeadlineCase& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayerId red = d.connect(), blue = d.connect();
        d.now += 100;
        startMatch(red, blue);
        d.log.clear();
        const uint64_t ended = d.lobby.stats.matchesEnded;
        // Red's time runs out at the moment one of them leaves.
        d.now += 5;
        const PlayerId gone = c.redLeaves ? red : blue, stays = c.redLeaves ? blue : red;
        if (c.clockFirst) d.runClock();
        d.disconnect(gone);
        if (!c.clockFirst) d.runClock();
        V expected = {End(c.stayer)};
        if (c.freedFirst) expected.push_back(S(gone, false));
        expected.push_back(L(gone));
        EXPECT_EQ(hexAll(d.take(stays)), expected);
        EXPECT_EQ(d.lobby.stats.matchesEnded, ended + 1);
        EXPECT_EQ(d.lobby.matches.size(), 0u);
        EXPECT_TRUE(logged(c.log));
        d.take(watcher);
        d.disconnect(stays);
    }
}

TEST_F(LobbyState, MalformedMessagesAreIgnoredAndLogged) {
    const PlayerId a = d.connect(), b = d.connect();
    clearAll();
    const Bytes bad[] = {{}, {1, 2, 0, 0}, {2}, {102}, {3, 0, 0, 0, 0}, {100, 1}, {0xff, 1, 2, 3}};
    for (const Bytes& m : bad) {
        d.now += 1;
        d.send(a, m);
    }
    EXPECT_EQ(hexAll(d.take(b)), V{});
    EXPECT_EQ(d.lobby.stats.ignored, std::size(bad));
    EXPECT_TRUE(logged("ignored from #1: empty message"));
    EXPECT_TRUE(logged("ignored from #1: malformed message (type 1, 4 bytes)"));
    // Extra bytes after a whole message are ignored, not the message.
    d.send(a, Bytes{1, 2, 0, 0, 0, 9, 9});
    EXPECT_EQ(hexAll(d.take(b)), V{I(a)});
}

TEST_F(LobbyState, HonestFastPlayIsNeverDropped) {
    const PlayerId red = d.connect(), blue = d.connect();
    // A burst of name changes while typing (each commit one message), then
    // coins dropped as fast as a hand can click: ten a second for a whole
    // drawn game, and a last burst of invitations.
    for (int i = 0; i < 4; i++) d.send(red, setName("n" + std::to_string(i)));
    d.now += 2;
    startMatch(red, blue);
    play(red, blue, drawnGameColumns());
    EXPECT_EQ(d.lobby.stats.dropped, 0u);
    EXPECT_EQ(d.lobby.stats.matchesEnded, 1u);
    std::vector<PlayerId> others;
    for (int i = 0; i < 20; i++) others.push_back(d.connect());
    for (PlayerId o : others) d.send(red, invite(o));
    EXPECT_EQ(d.lobby.stats.dropped, 0u);
    EXPECT_EQ(d.lobby.players.at(red).invited.size(), 20u);
}

TEST_F(LobbyState, FloodingIsDroppedThenDisconnected) {
    const PlayerId flooder = d.connect(), red = d.connect(), blue = d.connect();
    startMatch(red, blue);
    // Over budget: dropped, not acted on.
    for (int i = 0; i < 60; i++) d.send(flooder, invite(red));
    EXPECT_GT(d.lobby.stats.dropped, 0u);
    EXPECT_TRUE(logged("#1 is over its message budget"));
    EXPECT_TRUE(d.kicked.empty());
    // Time heals a short burst.
    d.now += 30;
    d.send(flooder, setName("calm"));
    EXPECT_TRUE(logged("#1 back within its message budget"));
    EXPECT_EQ(hexAll(d.take(red)).back(), N(flooder, "calm"));
    // Keeping on: disconnected, and everybody else hears it left.
    for (int i = 0; i < 1000 && d.kicked.empty(); i++) d.send(flooder, drop(1));
    ASSERT_EQ(d.kicked, std::vector<PlayerId>{flooder});
    EXPECT_EQ(hexAll(d.take(red)), V{L(flooder)});
    EXPECT_TRUE(logged("disconnected for flooding"));
    // The honest match goes on.
    play(red, blue, {0, 1, 0, 1, 0, 1, 0});
    EXPECT_EQ(hexAll(d.take(blue)).back(), S(red, false));
    EXPECT_EQ(d.lobby.stats.matchesEnded, 1u);
}

TEST_F(LobbyState, OpenInvitationsAreCapped) {
    d.lobby.limits.maxOpenInvites = 3;
    const PlayerId a = d.connect();
    std::vector<PlayerId> others;
    for (int i = 0; i < 5; i++) others.push_back(d.connect());
    clearAll();
    for (PlayerId o : others) d.send(a, invite(o));
    EXPECT_EQ(d.lobby.players.at(a).invited.size(), 3u);
    EXPECT_EQ(hexAll(d.take(others[4])), V{});
    EXPECT_TRUE(logged("too many open invitations"));
}

}  // namespace
