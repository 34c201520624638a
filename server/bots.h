// The lobby's computer players. Each is a player of the state machine with
// no peer behind it: it hears the messages the lobby sends it, as a client
// would, and answers through lobbyReceive, as if a client had sent them. It
// never invites; invited while free, it accepts after the pause, and on its
// turn it thinks on a thread of its own (a Thinker), never making the
// caller wait, and plays once both the pause and the thinking are over. The
// thinking has a time limit, after which the best move found so far is
// played, so a computer player never stalls a match; thinking that is no
// longer wanted (the match ended, the opponent left) is dropped.
//
// Threads: every function here runs on the thread that owns the Lobby (the
// server's loop, or a test); only the thinking runs elsewhere. Time is
// passed in, in seconds on the caller's clock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ai/computer_player.h"
#include "ai/thinker.h"
#include "protocol/messages.h"
#include "rules/board.h"
#include "server/lobby.h"

// Its shown name: "Computer (Easy)", "Computer (Perfect)".
std::string lobbyBotName(ComputerLevel level);

// An invitation heard and not yet answered.
struct BotInvitation {
    PlayerId from = 0;    // who invited
    double acceptAt = 0;  // when the pause before accepting it is over
};

struct LobbyBot {
    PlayerId id = 0;                        // its id in the Lobby
    ComputerLevel level = ComputerEasy;     // how it plays
    std::deque<BotInvitation> invitations;  // heard while free, oldest first; some may be withdrawn since
    bool inMatch = false;                   // between MsgMatchStart and MsgMatchEnd
    bool blue = false;                      // its colour in the match
    Board board = {};                       // the match's coins as it heard of them
    bool thinking = false;                  // its turn: the move is being thought about or waits to be played
    double turnAt = 0;                      // when its turn came
    Thinker thinker;                        // the thread that thinks about its moves
};

// Counts since the computer players were added.
struct LobbyBotStats {
    uint64_t accepted = 0;  // invitations accepted
    uint64_t moves = 0;     // moves played
    uint64_t cutShort = 0;  // moves played when the time limit ended the thinking
    uint64_t dropped = 0;   // thinking dropped when the match ended first
};

struct LobbyBots {
    double delay = 0;                             // seconds of pause before accepting and before each move
    uint64_t seed = 0;                            // varies the play of the levels below Perfect; advanced each move
    std::vector<std::unique_ptr<LobbyBot>> bots;  // in id order
    LobbyBotStats stats;                          // counts since they were added
};

// How long run() may be left alone while a computer player's pause is over
// and its move is still being thought about: the thinking thread cannot
// wake the caller, so the caller comes back this soon to look.
constexpr double LobbyBotPollSeconds = 0.002;

// Adds a computer player of each level to the lobby, in order (they get the
// next ids), and seeds their play from the clock. Returns false when the
// lobby ran out of ids (those added so far stay).
bool addLobbyBots(LobbyBots* bots, Lobby* lobby, const std::vector<ComputerLevel>& levels);

// A message the lobby sent to player id, handed over like a client's
// delivery; returns false (doing nothing) when id is not a computer player.
bool hearLobbyBot(LobbyBots* bots, PlayerId id, const uint8_t* message, size_t size, double now);

// Does what is due: accepts invitations whose pause is over, plays moves
// whose pause and thinking are over. The lobby's output then holds the
// answers, to be delivered like any other.
void runLobbyBots(LobbyBots* bots, Lobby* lobby, double now);

// Seconds until runLobbyBots may have something to do (0: now; infinity
// when nothing is pending).
double lobbyBotsWait(const LobbyBots* bots, double now);

// Drops every computer player's thinking and waits, at most timeoutSeconds,
// for the thinking threads to end (for a clean exit). True when they did.
bool stopLobbyBots(LobbyBots* bots, double timeoutSeconds);
