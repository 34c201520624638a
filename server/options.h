// rowdrop-lobby's command line.
#pragma once
#include <stdint.h>

#include <string>

constexpr int LobbyMaxPeers = 4095;  // ENet's limit

struct LobbyOptions {
    uint16_t port = 42069;
    std::string address;  // empty: every address
    int maxPlayers = 1024;
    bool help = false;
};

extern const char* const lobbyUsage;

// Reads "--port N", "--address A", "--max-players N" and "--help" (each
// value also as "--name=value"). Returns false with a message in error for
// anything else or a value out of range.
bool parseLobbyOptions(int argc, char** argv, LobbyOptions* options, std::string* error);
