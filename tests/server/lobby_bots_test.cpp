// The lobby's computer players driven with the state machine (no
// networking, lobby time passed in, real thinking threads): their ids and
// announcements, the pause before they accept and move, whole matches
// refereed like anyone's, opponents who leave while they think, and the move
// clock on either side. Built for ThreadSanitizer too.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "protocol/messages.h"
#include "server/bots.h"
#include "tests/server/lobby_driver.h"
#include "tests/support/lobby_messages.h"

namespace {

using namespace lobbymsg;
using namespace std::chrono_literals;
using V = std::vector<std::string>;

class LobbyBotsTest : public ::testing::Test {
protected:
    LobbyDriver d;
    LobbyBots bots;

    void SetUp() override {
        d.toComputer = [this](PlayerId id, const Bytes& m) { hearLobbyBot(&bots, id, m.data(), m.size(), d.now); };
    }
    void TearDown() override {
        EXPECT_EQ(d.fault, "");
        EXPECT_EQ(lobbyCheck(&d.lobby), "");
        EXPECT_TRUE(stopLobbyBots(&bots, 30)) << "thinking threads still running";
    }
    void add(const std::vector<ComputerLevel>& levels, double delay) {
        bots.delay = delay;
        ASSERT_TRUE(addLobbyBots(&bots, &d.lobby, levels));
        for (const auto& b : bots.bots) d.computers.insert(b->id);
        d.deliver();
    }
    // One round of the server's loop for the computer players and the move
    // clock, at d.now.
    void run() {
        runLobbyBots(&bots, &d.lobby, d.now);
        d.runClock();
    }
    // Runs rounds at d.now, letting real time pass for the thinking, until
    // id has been sent something (bounded: the slowest level's thinking has
    // a time limit well within it, even under a sanitizer).
    bool runUntilHeard(PlayerId id, std::chrono::milliseconds bound = 60s) {
        const auto end = std::chrono::steady_clock::now() + bound;
        for (;;) {
            run();
            if (!d.clients.at(id).inbox.empty()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(1ms);
        }
    }
    bool logged(const std::string& text) const {
        for (const std::string& line : d.log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // human invites bot; the bot accepts once the pause is over.
    void startMatch(PlayerId human, PlayerId bot) {
        d.send(human, invite(bot));
        d.now += bots.delay;
        run();
        ASSERT_EQ(hexAll(d.take(human)), (V{Start(false, bot), Turn(false), S(bot, true)}));
    }
    // A random legal column on the human's board.
    int randomColumn(PlayerId human, std::mt19937* rng) {
        const Board& board = d.clients.at(human).board;
        std::vector<int> free;
        for (int c = 0; c < BoardColumns; c++)
            if (lowestEmptyRow(&board, c) >= 0) free.push_back(c);
        return free[(*rng)() % free.size()];
    }
    // The human, red, plays random moves against bot until the match ends,
    // checking each of its coins and the computer's answers as the human
    // sees them, and that the computer is free again. Returns the result.
    LobbyResult playToEnd(PlayerId human, PlayerId bot, std::mt19937* rng) {
        for (int move = 0; move < BoardCells; move++) {
            const bool humanMoves = move % 2 == 0;
            int column = -1, row = -1;
            if (humanMoves) {
                d.now += 0.1;  // a quick hand, within the message budget
                column = randomColumn(human, rng);
                row = lowestEmptyRow(&d.clients.at(human).board, column);
                d.send(human, drop(column));
            } else {
                d.now += bots.delay;
                EXPECT_TRUE(runUntilHeard(human)) << "no answer to move " << move;
            }
            const V got = hexAll(d.take(human));
            if (got.size() < 2 || got[0].rfind(hexBytes({MsgCoinPlaced}), 0) != 0) {
                ADD_FAILURE() << "move " << move << ": " << testing::PrintToString(got);
                return ResultAbandoned;
            }
            if (humanMoves) EXPECT_EQ(got[0], Coin(column, row, false));
            else EXPECT_EQ(got[0].substr(got[0].size() - 2), "01") << "a blue coin";
            if (got[1].rfind(hexBytes({MsgMatchEnd}), 0) == 0) {
                EXPECT_EQ(V(got.begin() + 2, got.end()), V{S(bot, false)});
                return static_cast<LobbyResult>(fromHex(got[1])[1]);
            }
            EXPECT_EQ(got, (V{got[0], Turn(humanMoves)})) << "move " << move;
        }
        ADD_FAILURE() << "no end after a full board";
        return ResultAbandoned;
    }
};

TEST_F(LobbyBotsTest, ComputerPlayersHoldTheFirstIdsAndAreAnnouncedLikeAnyone) {
    add({ComputerEasy, ComputerMedium, ComputerHard, ComputerPerfect, ComputerPerfect}, 0.5);
    const PlayerId a = d.connect();
    EXPECT_EQ(hexAll(d.take(a)),
              (V{J(1), N(1, "Computer (Easy)"), S(1, false), J(2), N(2, "Computer (Medium)"), S(2, false), J(3),
                 N(3, "Computer (Hard)"), S(3, false), J(4), N(4, "Computer (Perfect)"), S(4, false), J(5),
                 N(5, "Computer (Perfect)"), S(5, false)}));
    EXPECT_EQ(a, 6u);
    EXPECT_TRUE(logged("join #1: computer player \"Computer (Easy)\" (1 players)"));
    EXPECT_TRUE(logged("join #5: computer player \"Computer (Perfect)\" (5 players)"));
    // Nothing to do, nothing to wait for.
    EXPECT_TRUE(std::isinf(lobbyBotsWait(&bots, d.now)));
}

TEST_F(LobbyBotsTest, AcceptsAfterThePauseAndIsBusyInTheMatch) {
    add({ComputerEasy}, 0.5);
    const PlayerId human = d.connect(), watcher = d.connect();
    d.take(human);
    d.take(watcher);
    d.now = 10;
    d.send(human, invite(1));
    EXPECT_DOUBLE_EQ(lobbyBotsWait(&bots, d.now), 0.5);
    d.now = 10.49;
    run();
    EXPECT_EQ(d.lobby.players.at(1).opponent, 0u);
    EXPECT_NEAR(lobbyBotsWait(&bots, d.now), 0.01, 1e-9);
    d.now = 10.5;
    run();
    // The inviter plays red; everyone else sees both busy.
    EXPECT_EQ(hexAll(d.take(human)), (V{Start(false, 1), Turn(false), S(1, true)}));
    EXPECT_EQ(hexAll(d.take(watcher)), (V{S(human, true), S(1, true)}));
    EXPECT_TRUE(logged("match #" + std::to_string(human) + " (red) vs #1 (blue) starts"));
    // Invited while busy: the lobby ignores it, as for anyone.
    d.send(watcher, invite(1));
    EXPECT_TRUE(logged("invitation to a busy player"));
    EXPECT_TRUE(std::isinf(lobbyBotsWait(&bots, d.now)));
    EXPECT_EQ(bots.stats.accepted, 1u);
}

TEST_F(LobbyBotsTest, AnswersTheOldestInvitationStillOpen) {
    add({ComputerMedium}, 0.5);
    const PlayerId first = d.connect(), second = d.connect(), third = d.connect();
    d.send(first, invite(1));
    d.now += 0.1;
    d.send(second, invite(1));
    d.now += 0.1;
    d.send(third, invite(1));
    // The first inviter leaves before the computer answers: its invitation
    // is withdrawn, and the next one is accepted in its place, after its
    // own pause.
    d.disconnect(first);
    d.now = 0.55;
    run();
    EXPECT_EQ(d.lobby.players.at(1).opponent, 0u);
    d.now = 0.6;
    run();
    EXPECT_EQ(d.lobby.players.at(1).opponent, second);
    EXPECT_FALSE(logged("ignored from #1"));
    // The third invitation went with the match's start.
    EXPECT_TRUE(d.lobby.players.at(third).invited.empty());
    d.now = 5;
    run();
    EXPECT_EQ(d.lobby.players.at(1).opponent, second);
}

TEST_F(LobbyBotsTest, MovesOnlyAfterThePause) {
    add({ComputerEasy}, 0.3);
    const PlayerId human = d.connect();
    d.take(human);
    startMatch(human, 1);
    d.send(human, drop(3));
    d.take(human);
    const double turnAt = d.now;
    EXPECT_DOUBLE_EQ(lobbyBotsWait(&bots, d.now), 0.3);
    // However long the thinking takes in real time, no move before the
    // pause is over.
    d.now = turnAt + 0.29;
    EXPECT_FALSE(runUntilHeard(human, 200ms));
    d.now = turnAt + 0.3;
    EXPECT_EQ(lobbyBotsWait(&bots, d.now), LobbyBotPollSeconds);
    ASSERT_TRUE(runUntilHeard(human));
    const V got = hexAll(d.take(human));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], Turn(false));
    EXPECT_EQ(bots.stats.moves, 1u);
}

struct LevelCase {
    ComputerLevel level;
    bool mustWin;  // against random moves
};

TEST_F(LobbyBotsTest, PlaysWholeMatchesAtEveryLevelAndIsFreeAgain) {
    add({ComputerEasy, ComputerMedium, ComputerHard, ComputerPerfect}, 0);
    const PlayerId human = d.connect(), watcher = d.connect();
    std::mt19937 rng(14);
    const LevelCase cases[] = {
        {ComputerEasy, false},   {ComputerMedium, false}, {ComputerHard, false},
        {ComputerPerfect, true}, {ComputerPerfect, true},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(computerLevelName(c.level));
        const PlayerId bot = c.level + 1u;
        d.take(human);
        d.take(watcher);
        startMatch(human, bot);
        const LobbyResult result = playToEnd(human, bot, &rng);
        EXPECT_NE(result, ResultAbandoned);
        if (c.mustWin) {
            EXPECT_EQ(result, ResultBlueWins);
        }
        EXPECT_EQ(hexAll(d.take(watcher)), (V{S(human, true), S(bot, true), S(human, false), S(bot, false)}));
        EXPECT_TRUE(logged("match #" + std::to_string(human) + " vs #" + std::to_string(bot) + " ends after"));
        EXPECT_FALSE(logged("ignored from #" + std::to_string(bot)));
    }
    // A computer player never invites: nobody ever heard of an invitation.
    EXPECT_FALSE(logged("invite #1 ->"));
    EXPECT_EQ(d.lobby.stats.matchesEnded, std::size(cases));
    EXPECT_EQ(bots.stats.accepted, std::size(cases));
}

TEST_F(LobbyBotsTest, OpponentLeavingWhileItThinksIsSafe) {
    add({ComputerPerfect}, 0);
    const PlayerId watcher = d.connect();
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        const PlayerId human = d.connect();
        d.take(human);
        startMatch(human, 1);
        // Blue's first answer is the slowest to find: the human leaves
        // while the computer still thinks.
        d.send(human, drop(round));
        d.disconnect(human);
        EXPECT_FALSE(bots.bots[0]->thinking);
        // Nothing more comes of that thinking.
        for (int i = 0; i < 50; i++) {
            d.now += 0.01;
            run();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(d.lobby.players.at(1).opponent, 0u);
        EXPECT_TRUE(std::isinf(lobbyBotsWait(&bots, d.now)));
    }
    EXPECT_EQ(bots.stats.dropped, 3u);
    EXPECT_EQ(bots.stats.moves, 0u);
    EXPECT_FALSE(logged("ignored from #1"));
    EXPECT_TRUE(logged("red left"));
    // And it plays the next one as ever.
    d.take(watcher);
    const PlayerId next = d.connect();
    d.take(next);
    startMatch(next, 1);
    d.send(next, drop(0));
    d.take(next);
    ASSERT_TRUE(runUntilHeard(next));
    EXPECT_EQ(d.take(next).size(), 2u);
}

TEST_F(LobbyBotsTest, TheMoveClockHoldsForComputerMatchesAsForAnyone) {
    d.lobby.limits.moveSeconds = 2;
    add({ComputerEasy, ComputerPerfect}, 0.5);
    const PlayerId human = d.connect(), watcher = d.connect();
    std::mt19937 rng(7);
    // Within its time a computer player plays whole matches as ever: it
    // moves long before the clock runs out.
    d.take(human);
    startMatch(human, 1);
    EXPECT_NE(playToEnd(human, 1, &rng), ResultAbandoned);
    EXPECT_EQ(d.lobby.stats.outOfTime, 0u);

    // The human stops moving: it loses, and the computer, told the match was
    // abandoned, is free and accepts again.
    d.take(human);
    startMatch(human, 1);
    d.now += 2;
    run();
    EXPECT_EQ(hexAll(d.take(human)), (V{End(ResultBlueWins), S(1, false)}));
    EXPECT_FALSE(bots.bots[0]->inMatch);
    EXPECT_TRUE(logged("match #" + std::to_string(human) + " vs #1 ends after 0 moves: red ran out of time (2 s)"));
    startMatch(human, 1);
    d.send(human, drop(0));
    d.take(human);
    d.now += bots.delay;
    ASSERT_TRUE(runUntilHeard(human));
    EXPECT_EQ(hexAll(d.take(human)).back(), Turn(false));

    // The human leaves that one to the clock too. A computer whose pause is
    // longer than the move time runs out itself, its thinking dropped; the
    // human hears the match was abandoned.
    d.now += 10;
    run();
    EXPECT_EQ(hexAll(d.take(human)), (V{End(ResultBlueWins), S(1, false)}));
    bots.delay = 3;
    startMatch(human, 2);
    d.send(human, drop(3));
    d.take(human);
    d.take(watcher);
    EXPECT_TRUE(bots.bots[1]->thinking);
    d.now += 2;
    run();
    EXPECT_EQ(hexAll(d.take(human)), (V{End(ResultAbandoned), S(2, false)}));
    EXPECT_EQ(hexAll(d.take(watcher)), (V{S(human, false), S(2, false)}));
    EXPECT_FALSE(bots.bots[1]->thinking);
    EXPECT_TRUE(logged("match #" + std::to_string(human) + " vs #2 ends after 1 moves: blue ran out of time (2 s)"));
    const uint64_t moves = bots.stats.moves;
    d.now += 3;
    run();
    EXPECT_EQ(bots.stats.moves, moves) << "nothing played after the end";
    EXPECT_FALSE(logged("ignored from #2"));
    EXPECT_EQ(d.lobby.stats.outOfTime, 3u);
}

}  // namespace
