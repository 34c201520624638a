// A player's outbox, driven by the real lobby (no networking): what a client
// whose connection has no room finally receives, news that is out of date
// before it leaves skipped, its own messages ahead of the list's, and the
// list it ends with the lobby's own; then random churn against the bound.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "protocol/messages.h"
#include "server/outbox.h"
#include "tests/server/lobby_driver.h"
#include "tests/support/lobby_messages.h"

namespace {

using namespace lobbymsg;
using V = std::vector<std::string>;

// The players every case starts with: a, b and c, then the client watched,
// w, which has heard of them all. Newcomers get 5, 6, ...
struct Cast {
    PlayerId a = 0, b = 0, c = 0, w = 0;
};

struct OutboxCase {
    const char* what;
    // Drives the lobby from the cast; returns the client whose messages are
    // checked (w, unless the case connects one of its own).
    std::function<PlayerId(LobbyDriver&, const Cast&)> events;
    V expected;            // everything that client receives, in order, once all is released
    size_t beforeRelease;  // how many of them went at once, before anything held was let through
};

void play(LobbyDriver& d, PlayerId red, PlayerId blue, const std::vector<int>& columns) {
    for (size_t i = 0; i < columns.size(); i++) {
        d.now += 0.2;
        d.send(i % 2 ? blue : red, drop(columns[i]));
    }
}

void startMatch(LobbyDriver& d, PlayerId red, PlayerId blue) {
    d.send(red, invite(blue));
    d.send(blue, accept(red));
}

const std::vector<int> RedWins = {0, 1, 0, 1, 0, 1, 0};

const OutboxCase Cases[] = {
    {"a name changed twice is sent once, the latest",
     [](LobbyDriver& d, const Cast& k) {
         d.setRoom(k.w, RoomNone);
         d.send(k.a, setName("x"));
         d.send(k.a, setName("y"));
         return k.w;
     },
     {N(1, "y")},
     0},
    {"a status busy and free again is sent as it ends, to reset invitations",
     [](LobbyDriver& d, const Cast& k) {
         d.setRoom(k.w, RoomNone);
         startMatch(d, k.a, k.b);
         play(d, k.a, k.b, RedWins);
         return k.w;
     },
     {S(1, false), S(2, false)},
     0},
    {"a status free and busy again is not sent at all",
     [](LobbyDriver& d, const Cast& k) {
         startMatch(d, k.a, k.b);
         d.take(k.w);
         d.setRoom(k.w, RoomNone);
         play(d, k.a, k.b, RedWins);
         startMatch(d, k.b, k.a);
         return k.w;
     },
     {},
     0},
    {"a status busy, free and busy again is sent once",
     [](LobbyDriver& d, const Cast& k) {
         d.setRoom(k.w, RoomNone);
         startMatch(d, k.a, k.b);
         play(d, k.a, k.b, RedWins);
         startMatch(d, k.b, k.a);
         return k.w;
     },
     {S(1, true), S(2, true)},
     0},
    {"an invitation withdrawn while its inviter was busy is reset when it is free",
     [](LobbyDriver& d, const Cast& k) {
         d.send(k.a, invite(k.w));
         d.setRoom(k.w, RoomOwn);
         startMatch(d, k.a, k.b);
         d.disconnect(k.b);
         return k.w;
     },
     {I(1), S(1, false), L(2)},
     1},
    {"a player who joins and leaves while held is never announced",
     [](LobbyDriver& d, const Cast& k) {
         d.setRoom(k.w, RoomNone);
         const PlayerId e = d.connect();
         d.send(e, setName("eve"));
         d.disconnect(e);
         return k.w;
     },
     {},
     0},
    {"a held join goes with its name",
     [](LobbyDriver& d, const Cast& k) {
         d.setRoom(k.w, RoomNone);
         d.send(d.connect(), setName("eve"));
         return k.w;
     },
     {J(5), N(5, "eve")},
     0},
    {"a leaving drops the news held before it and keeps its place",
     [](LobbyDriver& d, const Cast& k) {
         d.setRoom(k.w, RoomNone);
         d.send(k.a, setName("x"));
         d.send(k.b, setName("y"));
         d.disconnect(k.a);
         return k.w;
     },
     {L(1), N(2, "y")},
     0},
    {"a name and a status go in the order of their latest change",
     [](LobbyDriver& d, const Cast& k) {
         d.setRoom(k.w, RoomNone);
         d.send(k.a, setName("x"));
         startMatch(d, k.a, k.b);
         d.send(k.a, setName("z"));
         return k.w;
     },
     {S(1, true), N(1, "z"), S(2, true)},
     0},
    {"leavings and joins keep their order",
     [](LobbyDriver& d, const Cast& k) {
         d.setRoom(k.w, RoomNone);
         d.disconnect(k.b);
         const PlayerId e = d.connect();
         d.disconnect(k.c);
         d.send(e, setName("eve"));
         return k.w;
     },
     {L(2), J(5), N(5, "eve"), L(3)},
     0},
    {"an invitation takes its inviter's held join ahead, with the joins before it; names keep their place",
     [](LobbyDriver& d, const Cast& k) {
         d.setRoom(k.w, RoomNone);
         d.send(k.a, setName("x"));
         const PlayerId e = d.connect();
         d.send(k.b, setName("y"));
         d.send(e, setName("eve"));
         d.send(e, invite(k.w));
         return k.w;
     },
     {J(5), N(5, "eve"), I(5), N(1, "x"), N(2, "y")},
     0},
    {"joins held for two newcomers keep their order when the later one invites",
     [](LobbyDriver& d, const Cast& k) {
         d.setRoom(k.w, RoomNone);
         d.connect();
         d.send(d.connect(), invite(k.w));
         return k.w;
     },
     {J(5), J(6), I(6)},
     0},
    {"a leaving held before an inviter's join goes ahead with it",
     [](LobbyDriver& d, const Cast& k) {
         d.setRoom(k.w, RoomNone);
         d.send(k.a, setName("x"));
         d.disconnect(k.b);
         d.send(d.connect(), invite(k.w));
         return k.w;
     },
     {L(2), J(5), I(5), N(1, "x")},
     0},
    {"a newcomer invited takes the joins of its held welcome ahead, up to the inviter's news",
     [](LobbyDriver& d, const Cast& k) {
         const PlayerId late = d.connect(RoomNone);
         d.send(k.b, invite(late));
         return late;
     },
     {J(1), J(2), N(2), S(2, false), I(2), N(1), S(1, false), J(3), N(3), S(3, false), J(4), N(4), S(4, false)},
     0},
    {"an announced inviter takes only its own news ahead",
     [](LobbyDriver& d, const Cast& k) {
         d.setRoom(k.w, RoomNone);
         d.send(k.a, setName("x"));
         d.send(k.b, setName("y"));
         d.send(k.b, invite(k.w));
         return k.w;
     },
     {N(2, "y"), I(2), N(1, "x")},
     0},
    {"no status older than an invitation comes after it",
     [](LobbyDriver& d, const Cast& k) {
         startMatch(d, k.a, k.b);
         d.take(k.w);
         d.setRoom(k.w, RoomNone);
         play(d, k.a, k.b, RedWins);
         d.send(k.a, invite(k.w));
         return k.w;
     },
     {S(1, false), I(1), S(2, false)},
     0},
    {"an invitation withdrawn by a match is reset after it",
     [](LobbyDriver& d, const Cast& k) {
         d.setRoom(k.w, RoomOwn);
         d.send(k.a, invite(k.w));
         startMatch(d, k.a, k.b);
         return k.w;
     },
     {I(1), S(1, true), S(2, true)},
     1},
    {"the own match's coin and turn go before the list's news",
     [](LobbyDriver& d, const Cast& k) {
         startMatch(d, k.c, k.w);
         d.take(k.w);
         d.setRoom(k.w, RoomNone);
         d.send(k.a, setName("x"));
         d.connect();
         d.send(k.c, drop(3));
         return k.w;
     },
     {Coin(3, 0, false), Turn(true), N(1, "x"), J(5)},
     0},
    {"with room for its own messages, a coin goes at once past held news",
     [](LobbyDriver& d, const Cast& k) {
         startMatch(d, k.c, k.w);
         d.take(k.w);
         d.setRoom(k.w, RoomOwn);
         d.send(k.a, setName("x"));
         d.connect();
         d.send(k.c, drop(3));
         return k.w;
     },
     {Coin(3, 0, false), Turn(true), N(1, "x"), J(5)},
     2},
    {"a match start takes the opponent's held news ahead of it",
     [](LobbyDriver& d, const Cast& k) {
         d.setRoom(k.w, RoomOwn);
         const PlayerId e = d.connect();
         d.send(e, setName("eve"));
         startMatch(d, k.w, e);
         return k.w;
     },
     {J(5), N(5, "eve"), Start(false, 5), Turn(false), S(5, true)},
     0},
    {"a welcome held whole carries names and statuses as they are when it goes",
     [](LobbyDriver& d, const Cast& k) {
         d.send(k.a, setName("alice"));
         startMatch(d, k.a, k.b);
         const PlayerId late = d.connect(RoomNone);
         d.send(k.a, setName("ann"));
         play(d, k.a, k.b, RedWins);
         d.disconnect(k.c);
         return late;
     },
     {J(1), N(1, "ann"), S(1, false), J(2), N(2), S(2, false), J(4), N(4), S(4, false)},
     0},
};

TEST(OutboxRules, WhatAClientWithoutRoomFinallyReceives) {
    for (const OutboxCase& c : Cases) {
        SCOPED_TRACE(c.what);
        LobbyDriver d;
        Cast k;
        k.a = d.connect();
        k.b = d.connect();
        k.c = d.connect();
        k.w = d.connect();
        for (PlayerId p : {k.a, k.b, k.c, k.w}) d.take(p);
        const PlayerId watched = c.events(d, k);
        const V atOnce = hexAll(d.take(watched));
        d.release(watched);
        V got = atOnce;
        for (const std::string& m : hexAll(d.take(watched))) got.push_back(m);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(atOnce.size(), c.beforeRelease);
        EXPECT_EQ(d.fault, "");
        EXPECT_EQ(d.listFault(watched), "");
        EXPECT_TRUE(outboxEmpty(&d.clients.at(watched).outbox));
    }
}

// Held news is counted as skipped when it is replaced or never announced.
TEST(OutboxRules, SkippedNewsIsCounted) {
    LobbyDriver d;
    const PlayerId a = d.connect(), w = d.connect();
    d.setRoom(w, RoomNone);
    d.send(a, setName("x"));
    d.send(a, setName("y"));  // replaces one name
    const PlayerId e = d.connect();
    d.send(e, setName("eve"));
    d.disconnect(e);  // its join, name and leaving: three more
    EXPECT_EQ(d.superseded, 4u);
    EXPECT_EQ(outboxLength(&d.clients.at(w).outbox), 1u);
}

// Players join, rename, play and leave at random while a few watched
// clients take their messages at random paces, some with room for their own
// messages only. After every event no client has been told anything out of
// order and every outbox keeps within its bound; once everything is let
// through, every client's list and invitations are the lobby's.
TEST(OutboxRules, RandomChurnKeepsTheBoundAndEndsWithTheLobbysList) {
    for (unsigned seed = 1; seed <= 20; seed++) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        LobbyDriver d;
        d.lobby.limits.budgetPerSecond = 1000;
        d.lobby.limits.budgetBurst = 1000;
        std::vector<PlayerId> present;
        size_t mostPresent = 0;
        const ClientRoom rooms[] = {RoomNone, RoomOwn, RoomNone, RoomAll};
        auto pick = [&] { return present[rng() % present.size()]; };
        for (int step = 0; step < 3000; step++) {
            d.now += 0.01;
            const unsigned op = rng() % 100;
            if (present.size() < 4 || (op < 12 && present.size() < 40)) {
                present.push_back(d.connect(rooms[rng() % 4]));
            } else if (op < 20) {
                const PlayerId p = pick();
                d.disconnect(p);
                std::erase(present, p);
            } else if (op < 35) {
                d.send(pick(), setName(std::string(1 + rng() % 3, static_cast<char>('a' + rng() % 3))));
            } else if (op < 50) {
                d.send(pick(), invite(pick()));
            } else if (op < 60) {
                d.send(pick(), accept(pick()));
            } else if (op < 85) {
                d.send(pick(), drop(static_cast<int>(rng() % BoardColumns)));
            } else if (op < 95) {
                d.release(pick(), rng() % 20);
            } else {
                d.setRoom(pick(), rooms[rng() % 4]);
            }
            mostPresent = std::max(mostPresent, d.lobby.players.size());
            for (const auto& [id, v] : d.clients)
                ASSERT_LE(v.outbox.listCount, 2 * mostPresent) << "#" << id << " at step " << step;
            ASSERT_EQ(d.fault, "") << "step " << step;
            for (const auto& [id, v] : d.clients) d.take(id);
        }
        for (const auto& [id, v] : d.clients) d.release(id);
        for (const auto& [id, v] : d.clients) EXPECT_EQ(d.listFault(id), "");
        EXPECT_EQ(d.fault, "");
        EXPECT_GT(d.superseded, 0u);
    }
}

// A lobby of players whose budgets allow any churn: their ids.
std::vector<PlayerId> crowd(LobbyDriver& d, int players) {
    d.lobby.limits.budgetPerSecond = 1000;
    d.lobby.limits.budgetBurst = 1000;
    std::vector<PlayerId> present;
    for (int i = 0; i < players; i++) present.push_back(d.connect());
    return present;
}

// A client that knew everyone and then takes nothing while the others churn:
// its outbox never holds more than one entry per player present and one per
// player it knew that left, and gets there.
TEST(OutboxRules, AStalledClientsOutboxStaysWithinItsBound) {
    LobbyDriver d;
    std::vector<PlayerId> present = crowd(d, 30);
    const PlayerId stalled = d.connect();
    d.setRoom(stalled, RoomNone);
    std::mt19937 rng(7);
    size_t longest = 0;
    for (int round = 0; round < 60; round++) {
        // A third of the lobby leaves and as many come; all rename, and pairs play a few moves.
        for (int i = 0; i < 10; i++) {
            const size_t k = rng() % present.size();
            d.disconnect(present[k]);
            present[k] = d.connect();
        }
        for (PlayerId p : present) d.send(p, setName("r" + std::to_string(round)));
        for (size_t i = 0; i + 1 < present.size(); i += 2) startMatch(d, present[i], present[i + 1]);
        for (size_t i = 0; i + 1 < present.size(); i += 2) {
            d.disconnect(present[i]);
            present[i] = d.connect();
        }
        for (const auto& [id, v] : d.clients)
            if (id != stalled) d.take(id);
        longest = std::max(longest, outboxLength(&d.clients.at(stalled).outbox));
        ASSERT_LE(d.clients.at(stalled).outbox.listCount, 2 * 31u);
    }
    EXPECT_GT(longest, 50u) << "the players it knew left, as many came";
    d.release(stalled);
    EXPECT_EQ(d.listFault(stalled), "");
    EXPECT_EQ(d.fault, "");
}

// A newcomer's welcome to a big lobby takes an entry for every player; as it
// goes, the outbox packs what is left into smaller room, keeping its order,
// and news arriving meanwhile finds its entries.
TEST(OutboxRules, AWelcomeGoneGivesItsRoomBackWhileNewsStillWaits) {
    LobbyDriver d;
    std::vector<PlayerId> present = crowd(d, 300);
    const PlayerId late = d.connect(RoomNone);
    const Outbox& box = d.clients.at(late).outbox;
    EXPECT_EQ(box.listCount, 300u);
    const size_t slots = box.entries.capacity();
    for (int step = 0; step < 12; step++) {
        d.release(late, 72);
        d.send(present[250 - static_cast<size_t>(step) * 10], setName("s"));
        d.disconnect(present[static_cast<size_t>(step) * 3]);
        d.connect();
        EXPECT_EQ(d.fault, "") << "step " << step;
    }
    EXPECT_LT(box.entries.capacity(), slots / 2);
    d.release(late);
    EXPECT_EQ(d.listFault(late), "");
    EXPECT_EQ(d.fault, "");
}

}  // namespace
