/*
 * Turns the lobby's messages into bytes and back. The first byte is the type and the fields follow
 * at fixed offsets, with a name, where there is one, filling the rest. The encoders write into the
 * caller's buffer, which must have room, and return the length used. Clients' messages are decoded
 * into a ClientMessage, while those for the client go straight to a handler in LobbyHandlers. An
 * encoder and its reader must keep the same offsets.
 */
#include "game/protocol.h"

#include <string.h>

const char* lobbyResultText(uint8_t result) {
    switch (result) {
    case ResultAbandoned: return "Other player abandoned the match.";
    case ResultRedWins: return "Red wins!";
    case ResultStalemate: return "Stalemate - nobody wins.";
    // Any value without a case of its own, known or not, also reads as a blue win.
    default: return "Blue wins!";
    }
}

// Lowest byte first, whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
void writePlayerId(uint8_t* at, PlayerId id) {
    at[0] = static_cast<uint8_t>(id);
    at[1] = static_cast<uint8_t>(id >> 8);
    at[2] = static_cast<uint8_t>(id >> 16);
    at[3] = static_cast<uint8_t>(id >> 24);
}

PlayerId readPlayerId(const uint8_t* at) {
    // Each byte is widened before its shift; left as an int, a top byte of 128 or more would not
    // fit a signed 32-bit value when shifted by 24.
    return static_cast<PlayerId>(at[0]) | static_cast<PlayerId>(at[1]) << 8 | static_cast<PlayerId>(at[2]) << 16 |
           static_cast<PlayerId>(at[3]) << 24;
}

static size_t encodeIdMessage(uint8_t* out, uint8_t type, PlayerId id) {
    out[0] = type;
    writePlayerId(out + 1, id);
    return 5;
}

static size_t encodeByteMessage(uint8_t* out, uint8_t type, uint8_t value) {
    out[0] = type;
    out[1] = value;
    return 2;
}

// No terminator or length is written: the reader takes the name's length from the message size.
// The buffer needs 1 + nameLength bytes.
size_t encodeSetName(uint8_t* out, const uint8_t* name, size_t nameLength) {
    out[0] = MsgSetName;
    // An empty name may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (nameLength) memcpy(out + 1, name, nameLength);
    return 1 + nameLength;
}

size_t encodeInvite(uint8_t* out, PlayerId invited) { return encodeIdMessage(out, MsgInvite, invited); }
size_t encodeAcceptInvite(uint8_t* out, PlayerId inviter) { return encodeIdMessage(out, MsgAcceptInvite, inviter); }
size_t encodeDropCoin(uint8_t* out, uint8_t column) { return encodeByteMessage(out, MsgDropCoin, column); }

size_t encodePlayerName(uint8_t* out, PlayerId id, const uint8_t* name, size_t nameLength) {
    // Fills bytes 0 to 4, so the name starts at byte 5; a name of 3 bytes makes a message of 8.
    encodeIdMessage(out, MsgPlayerName, id);
    if (nameLength) memcpy(out + 5, name, nameLength);
    return 5 + nameLength;
}

size_t encodeInviteReceived(uint8_t* out, PlayerId inviter) { return encodeIdMessage(out, MsgInviteReceived, inviter); }
size_t encodePlayerJoined(uint8_t* out, PlayerId id) { return encodeIdMessage(out, MsgPlayerJoined, id); }
size_t encodePlayerLeft(uint8_t* out, PlayerId id) { return encodeIdMessage(out, MsgPlayerLeft, id); }

size_t encodePlayerStatus(uint8_t* out, PlayerId id, bool busy) {
    encodeIdMessage(out, MsgPlayerStatus, id);
    out[5] = busy ? 1 : 0;
    return 6;
}

size_t encodeMatchEnd(uint8_t* out, uint8_t result) { return encodeByteMessage(out, MsgMatchEnd, result); }

size_t encodeTurn(uint8_t* out, bool blueToMove) {
    return encodeByteMessage(out, MsgTurn, blueToMove ? ColourBlue : ColourRed);
}

size_t encodeCoinPlaced(uint8_t* out, uint8_t column, uint8_t row, bool blue) {
    out[0] = MsgCoinPlaced;
    out[1] = column;
    out[2] = row;
    out[3] = blue ? ColourBlue : ColourRed;
    return 4;
}

size_t encodeMatchStart(uint8_t* out, bool playingBlue, PlayerId opponent) {
    out[0] = MsgMatchStart;
    out[1] = playingBlue ? ColourBlue : ColourRed;
    // The colour takes byte 1 here, so the id starts at byte 2, not at 1 as in the other messages
    // that carry one.
    writePlayerId(out + 2, opponent);
    return 6;
}

// On false, *out is not to be used: an empty message leaves it untouched, and a short or unknown
// one sets only its type. Bytes beyond those a fixed-size message needs are ignored.
bool decodeClientMessage(const uint8_t* data, size_t size, ClientMessage* out) {
    if (size == 0) return false;
    *out = ClientMessage{};
    out->type = data[0];
    switch (data[0]) {
    case MsgSetName:
        // Points into data without copying or a terminator, so it is good only as long as the
        // caller's buffer. A lone type byte gives length 0.
        out->name = data + 1;
        out->nameLength = size - 1;
        return true;
    case MsgInvite:
    case MsgAcceptInvite:
        if (size < 5) return false;
        out->id = readPlayerId(data + 1);
        return true;
    case MsgDropCoin:
        if (size < 2) return false;
        out->column = data[1];
        return true;
    default: return false;
    }
}

// True means the message was well formed, even when its handler is null and nothing was called;
// false means empty, too short or of an unknown type. h itself must not be null.
bool dispatchLobbyBytes(const uint8_t* data, size_t size, const LobbyHandlers* h) {
    if (size == 0) return false;
    switch (data[0]) {
    case MsgPlayerName:
        if (size < 5) return false;
        // An empty name is passed as null with length 0. Otherwise the pointer leads into data and
        // has no terminator, so a handler must go by the length.
        if (h->onPlayerName) h->onPlayerName(readPlayerId(data + 1), size > 5 ? data + 5 : nullptr, size - 5);
        return true;
    case MsgInviteReceived:
        if (size < 5) return false;
        if (h->onInviteReceived) h->onInviteReceived(readPlayerId(data + 1));
        return true;
    case MsgPlayerJoined:
        if (size < 5) return false;
        if (h->onPlayerJoined) h->onPlayerJoined(readPlayerId(data + 1));
        return true;
    case MsgPlayerLeft:
        if (size < 5) return false;
        if (h->onPlayerLeft) h->onPlayerLeft(readPlayerId(data + 1));
        return true;
    case MsgPlayerStatus:
        if (size < 6) return false;
        if (h->onPlayerStatus) h->onPlayerStatus(readPlayerId(data + 1), data[5] != 0);
        return true;
    case MsgMatchEnd:
        if (size < 2) return false;
        if (h->onMatchEnd) h->onMatchEnd(data[1]);
        return true;
    case MsgTurn:
        if (size < 2) return false;
        // Any non-zero byte arrives as true, so agreeing with encodeTurn needs ColourRed to be
        // zero and ColourBlue not to be.
        if (h->onTurn) h->onTurn(data[1] != 0);
        return true;
    case MsgCoinPlaced:
        if (size < 4) return false;
        if (h->onCoinPlaced) h->onCoinPlaced(data[1], data[2], data[3] != 0);
        return true;
    case MsgMatchStart:
        if (size < 6) return false;
        if (h->onMatchStart) h->onMatchStart(data[1] != 0, readPlayerId(data + 2));
        return true;
    default: return false;
    }
}
