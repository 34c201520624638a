/*
 * Builds lobby messages with the protocol's encoders, as raw bytes for the client's side and as
 * hex text for the server's. The server messages go through hexBytes, which tests can also apply
 * to received bytes, so both sides compare as plain strings. fromHex and idIn go the other way,
 * from text back to bytes or to a player id.
 */
#include "tests/support/lobby_messages.h"

#include <stdio.h>

std::string hexBytes(const Bytes& bytes) {
    std::string s;
    // Room for a space, two digits and the terminating zero.
    char b[4];
    for (uint8_t v : bytes) {
        snprintf(b, sizeof b, s.empty() ? "%02x" : " %02x", v);
        s += b;
    }
    return s;
}

std::vector<std::string> hexAll(const std::vector<Bytes>& messages) {
    std::vector<std::string> out;
    for (const Bytes& m : messages) out.push_back(hexBytes(m));
    return out;
}

Bytes fromHex(const std::string& hex) {
    Bytes bytes;
    unsigned value = 0;
    int used = 0;
    // %n counts the skipped space too, so at moves past it: for "04 01" used is 2, then 3. Reading
    // stops at the end or at the first text that is not hex, keeping the bytes read so far.
    for (const char* at = hex.c_str(); sscanf(at, "%2x%n", &value, &used) == 1; at += used)
        bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

namespace lobbymsg {

namespace {

// Encodes into a buffer of the largest fixed size, then cuts it to the length the encoder returns.
// Messages with a name vary in length and size their own buffer.
template <class F, class... A>
Bytes build(F encode, A... args) {
    Bytes b(LobbyFixedMessageMax);
    b.resize(encode(b.data(), args...));
    return b;
}

const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

Bytes setName(const std::string& name) {
    Bytes b(1 + name.size());
    b.resize(encodeSetName(b.data(), bytesOf(name), name.size()));
    return b;
}
Bytes invite(PlayerId id) { return build(encodeInvite, id); }
Bytes accept(PlayerId id) { return build(encodeAcceptInvite, id); }
Bytes drop(int column) { return build(encodeDropCoin, static_cast<uint8_t>(column)); }

std::string J(PlayerId id) { return hexBytes(build(encodePlayerJoined, id)); }
std::string L(PlayerId id) { return hexBytes(build(encodePlayerLeft, id)); }
std::string N(PlayerId id, const std::string& name) {
    Bytes b(5 + name.size());
    b.resize(encodePlayerName(b.data(), id, bytesOf(name), name.size()));
    return hexBytes(b);
}
std::string S(PlayerId id, bool busy) { return hexBytes(build(encodePlayerStatus, id, busy)); }
std::string I(PlayerId inviter) { return hexBytes(build(encodeInviteReceived, inviter)); }
std::string Start(bool blue, PlayerId opponent) { return hexBytes(build(encodeMatchStart, blue, opponent)); }
std::string Turn(bool blue) { return hexBytes(build(encodeTurn, blue)); }
std::string Coin(int column, int row, bool blue) {
    return hexBytes(build(encodeCoinPlaced, static_cast<uint8_t>(column), static_cast<uint8_t>(row), blue));
}
std::string End(uint8_t result) { return hexBytes(build(encodeMatchEnd, static_cast<LobbyResult>(result))); }

// Reads the id low byte first: "04 01 02 00 00" gives 1 + 2 * 256 = 513. Text with fewer than five
// bytes gives 0.
PlayerId idIn(const std::string& hex) {
    unsigned b[5] = {};
    if (sscanf(hex.c_str(), "%x %x %x %x %x", &b[0], &b[1], &b[2], &b[3], &b[4]) != 5) return 0;
    return b[1] | b[2] << 8 | b[3] << 16 | b[4] << 24;
}

}  // namespace lobbymsg
