// rowdrop-lobby's command line.
#pragma once
#include <enet/enet.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ai/computer_level.h"
#include "protocol/messages.h"
#include "server/admission.h"
#include "server/lobby.h"

constexpr int LobbyMaxPeers = ENET_PROTOCOL_MAXIMUM_PEER_ID;  // the most peers one ENet host takes
constexpr int LobbyDefaultMaxPlayers = 1024;
constexpr int LobbyMaxConnectRate = 100000;  // the most --connect-rate takes
// Each computer player may keep a search table of its own (16 MB) and a
// thread while it thinks.
constexpr int LobbyMaxBots = 16;
constexpr int LobbyDefaultBotDelayMs = 500;
constexpr int LobbyMaxBotDelayMs = 10000;
constexpr int LobbyMaxMoveSeconds = 3600;

struct LobbyOptions {
    uint16_t port = LobbyPort;                          // 0: a free port of the system's choosing
    std::string address;                                // empty: every address
    int maxPlayers = LobbyDefaultMaxPlayers;            // 1 to LobbyMaxPeers
    int maxPerAddress = AdmissionDefaultMaxPerAddress;  // connections from one address, 0 (no limit) to LobbyMaxPeers
    int connectRate = AdmissionDefaultConnectRate;      // new connections from one address a second, 0: no limit
    std::vector<ComputerLevel> bots;                    // a computer player of each level, in this order
    int botDelayMs = LobbyDefaultBotDelayMs;            // their pause before accepting and before each move
    int moveSeconds = LobbyDefaultMoveSeconds;          // the move clock, 0 (off) to LobbyMaxMoveSeconds
    bool help = false;                                  // --help: show the usage text and exit
    bool version = false;                               // --version: show the name and version and exit
};

// The text of --help, and of a bad command line after its error.
std::string lobbyUsage();

// Reads "--port N", "--address A", "--max-players N", "--max-per-address N",
// "--connect-rate R", "--bots LIST", "--bot-delay MS", "--move-time SECONDS"
// "--help" and "--version" (each value also as "--name=value"). LIST is levels separated
// by commas, in any case: "easy,Perfect".
// Returns false with a message in error for anything else or a value out of
// range, leaving *options as it was.
bool parseLobbyOptions(int argc, char** argv, LobbyOptions* options, std::string* error);
