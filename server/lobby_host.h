// The ENet loop around the lobby's state machine: one host, one thread.
#pragma once
#include <signal.h>

#include "server/options.h"

constexpr size_t LobbyMaxPacket = 1024;          // bytes in one message from a peer
constexpr size_t LobbyMaxWaitingData = 64 * 1024; // bytes a peer may have queued at the host

// Listens as the options say and serves until *stop becomes nonzero (set it
// from a signal handler), then disconnects every player. Logs on standard
// output; returns the process's exit code (1 when it cannot listen).
int runLobbyHost(const LobbyOptions& options, volatile sig_atomic_t* stop);
