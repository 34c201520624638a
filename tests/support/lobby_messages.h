// Lobby messages for tests: the bytes a client sends, and every message as
// hex text ("04 01 00 00 00") to compare what arrives, so that a failure
// shows the bytes. Built with the protocol's own encoders.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "protocol/messages.h"

using Bytes = std::vector<uint8_t>;

// "01 00 00 00" for the bytes 1, 0, 0, 0.
std::string hexBytes(const Bytes& bytes);
std::vector<std::string> hexAll(const std::vector<Bytes>& messages);
// The bytes of hex text ("04 01 00 00 00"), to send a message given as hex.
Bytes fromHex(const std::string& hex);

namespace lobbymsg {

// Client to server.
Bytes setName(const std::string& name);
Bytes invite(PlayerId id);
Bytes accept(PlayerId id);
Bytes drop(int column);

// Server to client, as hex.
std::string J(PlayerId id);                                // MsgPlayerJoined
std::string L(PlayerId id);                                // MsgPlayerLeft
std::string N(PlayerId id, const std::string& name = "");  // MsgPlayerName ("" : default)
std::string S(PlayerId id, bool busy);                     // MsgPlayerStatus
std::string I(PlayerId inviter);                           // MsgInviteReceived
std::string Start(bool blue, PlayerId opponent);           // MsgMatchStart
std::string Turn(bool blue);                               // MsgTurn
std::string Coin(int column, int row, bool blue);          // MsgCoinPlaced
std::string End(uint8_t result);                           // MsgMatchEnd

// The id in a hex message whose bytes 1-4 hold one.
PlayerId idIn(const std::string& hex);

}  // namespace lobbymsg
