// The ENet loop around the lobby's state machine: one host, one thread.
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdint>

#include "server/options.h"

constexpr size_t LobbyMaxPacket = 1024;            // bytes in one message from a peer
constexpr size_t LobbyMaxWaitingData = 64 * 1024;  // bytes a peer may have queued at the host
// Messages handed to ENet for one peer are held back once this much message
// data is on its way and unacknowledged: ENet's per-peer bookkeeping grows
// with the number of messages in flight, so a newcomer's announcement of
// thousands of players goes out in step with its acknowledgements.
constexpr uint32_t LobbyInFlightBytes = 512;
// News of the player list is held back sooner, so that a player's own
// messages (a coin and a turn are 6 bytes) find room at once however much
// news waits behind them.
constexpr uint32_t LobbyListInFlightBytes = 448;
// A player's news of the player list goes out in batches, one begun at
// most this often (a batch goes on as acknowledgements make room until no
// news is held): each batch is one datagram for many messages, where every
// broadcast sent at once was a datagram to every player, and a status that
// changes again within the interval goes once.
constexpr double LobbyListInterval = 0.1;
// The most ENet services of one round, each reading up to 256 datagrams.
constexpr int LobbyServicesPerRound = 8;
// The most time one round spends handing the list's news over: past it, the
// round hands over own messages only, and the players not served come first
// in the next. A lobby with more news than one core can send keeps its
// rounds short, so that moves are answered, and lets the news wait, where
// newer news replaces it.
constexpr double LobbyListSliceSeconds = 0.002;
// A peer that falls this many of its own messages behind (its match,
// invitations to it, and the list's news moved ahead of them) is
// disconnected. The player list's news is not counted: a player's outbox
// keeps at most one entry of it per player (see server/outbox.h).
constexpr size_t LobbyMaxBacklog = 32768;
// Socket buffers: a broadcast to thousands of players is answered by
// thousands of acknowledgements at once. The system caps what is granted
// (net.core.rmem_max and wmem_max).
constexpr int LobbySocketBuffer = 8 * 1024 * 1024;
// The shortest time between two services of the ENet host: a round costs
// time in proportion to the players present, so under load each one should
// read many datagrams. Also about the longest a message waits to be read.
constexpr double LobbyRoundSeconds = 0.001;

// Listens as the options say and serves until *stop becomes nonzero (set it
// from a signal handler), then disconnects every player. Logs on standard
// output; returns the process's exit code (1 when it cannot listen).
int runLobbyHost(const LobbyOptions& options, volatile sig_atomic_t* stop);
