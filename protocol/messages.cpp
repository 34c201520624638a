/*
 * Turns lobby messages into bytes and back. The encoders fill the caller's buffer, which must have
 * room for the whole message because they are told no capacity; the length they return comes from
 * the size table of their direction, plus the name's length where a name follows. Both decoding
 * paths go through checkedLength before they read any field, then branch on the type: one fills a
 * ClientMessage, the other calls a handler. No state is kept between calls.
 */
#include "protocol/messages.h"

#include <cstring>

// A received byte such as 7 matches no case and leaves the switch for the same text as
// ResultBlueWins. The strings are literals, so the caller has nothing to free.
const char* lobbyResultText(LobbyResult result) {
    switch (result) {
    case ResultAbandoned: return "Other player abandoned the match.";
    case ResultRedWins: return "Red wins!";
    case ResultStalemate: return "Stalemate - nobody wins.";
    case ResultBlueWins: break;
    }
    return "Blue wins!";
}

// Shifts pick the bytes out, so the layout does not depend on the machine's byte order: 0x01020304
// is written as 04 03 02 01.
void writePlayerId(uint8_t* at, PlayerId id) {
    at[0] = static_cast<uint8_t>(id);
    at[1] = static_cast<uint8_t>(id >> 8);
    at[2] = static_cast<uint8_t>(id >> 16);
    at[3] = static_cast<uint8_t>(id >> 24);
}

PlayerId readPlayerId(const uint8_t* at) {
    // Each byte is widened to PlayerId before its shift. As a promoted int, a top byte of 128 or
    // more shifted left by 24 would run into the sign bit.
    return static_cast<PlayerId>(at[0]) | static_cast<PlayerId>(at[1]) << 8 | static_cast<PlayerId>(at[2]) << 16 |
           static_cast<PlayerId>(at[3]) << 24;
}

static uint8_t colourByte(bool blue) { return blue ? ColourBlue : ColourRed; }

// The messages that carry one id after their type code, or begin so.
static size_t encodeIdMessage(uint8_t* out, const MessageSizes& sizes, uint8_t type, PlayerId id) {
    out[0] = type;
    writePlayerId(out + 1, id);
    // The table's length can exceed the 5 bytes written here: MsgPlayerStatus gives 6, and its
    // caller fills byte 5 itself.
    return sizes[type];
}

// The messages of one byte after their type code.
static size_t encodeByteMessage(uint8_t* out, const MessageSizes& sizes, uint8_t type, uint8_t value) {
    out[0] = type;
    out[1] = value;
    return sizes[type];
}

// A name goes after the rest of its message, head bytes in.
static size_t appendName(uint8_t* out, size_t head, const uint8_t* name, size_t nameLength) {
    // The test keeps a null name with length 0 away from memcpy, which requires valid pointers
    // even for zero bytes.
    if (nameLength) memcpy(out + head, name, nameLength);
    return head + nameLength;
}

size_t encodeSetName(uint8_t* out, const uint8_t* name, size_t nameLength) {
    out[0] = MsgSetName;
    return appendName(out, ClientMessageSizes[MsgSetName], name, nameLength);
}

size_t encodeInvite(uint8_t* out, PlayerId invited) {
    return encodeIdMessage(out, ClientMessageSizes, MsgInvite, invited);
}

size_t encodeAcceptInvite(uint8_t* out, PlayerId inviter) {
    return encodeIdMessage(out, ClientMessageSizes, MsgAcceptInvite, inviter);
}

size_t encodeDropCoin(uint8_t* out, uint8_t column) {
    return encodeByteMessage(out, ClientMessageSizes, MsgDropCoin, column);
}

size_t encodePlayerName(uint8_t* out, PlayerId id, const uint8_t* name, size_t nameLength) {
    // encodeIdMessage returns 5 here, which is also where the name starts, so a 3-byte name gives
    // a message of 8 bytes.
    return appendName(out, encodeIdMessage(out, ServerMessageSizes, MsgPlayerName, id), name, nameLength);
}

size_t encodeInviteReceived(uint8_t* out, PlayerId inviter) {
    return encodeIdMessage(out, ServerMessageSizes, MsgInviteReceived, inviter);
}

size_t encodePlayerJoined(uint8_t* out, PlayerId id) {
    return encodeIdMessage(out, ServerMessageSizes, MsgPlayerJoined, id);
}

size_t encodePlayerLeft(uint8_t* out, PlayerId id) {
    return encodeIdMessage(out, ServerMessageSizes, MsgPlayerLeft, id);
}

size_t encodePlayerStatus(uint8_t* out, PlayerId id, bool busy) {
    // encodeIdMessage writes only bytes 0 to 4, so the busy byte set here survives the call.
    out[5] = busy ? 1 : 0;
    return encodeIdMessage(out, ServerMessageSizes, MsgPlayerStatus, id);
}

size_t encodeMatchEnd(uint8_t* out, LobbyResult result) {
    return encodeByteMessage(out, ServerMessageSizes, MsgMatchEnd, result);
}

size_t encodeTurn(uint8_t* out, bool blueToMove) {
    return encodeByteMessage(out, ServerMessageSizes, MsgTurn, colourByte(blueToMove));
}

size_t encodeCoinPlaced(uint8_t* out, uint8_t column, uint8_t row, bool blue) {
    out[0] = MsgCoinPlaced;
    out[1] = column;
    out[2] = row;
    out[3] = colourByte(blue);
    return ServerMessageSizes[MsgCoinPlaced];
}

size_t encodeMatchStart(uint8_t* out, bool playingBlue, PlayerId opponent) {
    out[0] = MsgMatchStart;
    out[1] = colourByte(playingBlue);
    // The colour sits between type and id in this message, so the id starts at byte 2, not 1.
    writePlayerId(out + 2, opponent);
    return ServerMessageSizes[MsgMatchStart];
}

// A received message's length in its direction's table, checked as ENet
// checks each command against its size before it reads the command: 0 for
// an empty message, an unknown type or one shorter than its type's length.
static size_t checkedLength(const MessageSizes& sizes, const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Any byte is a valid index into the 256 entries. An unknown type finds 0, which every size
    // reaches, so the result is still 0. A MsgDropCoin of 1 byte falls short of its 2 and gives 0;
    // one of 3 bytes gives 2.
    const size_t length = sizes[data[0]];
    return size >= length ? length : 0;
}

bool decodeClientMessage(const uint8_t* data, size_t size, ClientMessage* out) {
    const size_t length = checkedLength(ClientMessageSizes, data, size);
    // On failure out keeps whatever it held before.
    if (!length) return false;
    *out = ClientMessage{};
    out->type = static_cast<ClientMessageType>(data[0]);
    switch (out->type) {
    case MsgSetName:
        // The bytes are not copied, so data must outlive the use of out->name. In a 1-byte message
        // this points just past the end, with nameLength 0, and must not be read through.
        out->name = data + length;
        out->nameLength = size - length;
        break;
    case MsgInvite:
    case MsgAcceptInvite: out->id = readPlayerId(data + 1); break;
    case MsgDropCoin: out->column = data[1]; break;
    }
    return true;
}

// One handler a type, called only once the message's length is checked, so
// that every case reads only bytes that are there.
bool dispatchLobbyBytes(const uint8_t* m, size_t size, const LobbyHandlers* h) {
    const size_t length = checkedLength(ServerMessageSizes, m, size);
    if (!length) return false;
    switch (static_cast<ServerMessageType>(m[0])) {
    case MsgPlayerName:
        // A 5-byte message hands the handler a null name with length 0, so a handler must check
        // the length before it reads.
        if (h->onPlayerName)
            h->onPlayerName(h->context, readPlayerId(m + 1), size > length ? m + length : nullptr, size - length);
        break;
    case MsgInviteReceived:
        if (h->onInviteReceived) h->onInviteReceived(h->context, readPlayerId(m + 1));
        break;
    case MsgPlayerJoined:
        if (h->onPlayerJoined) h->onPlayerJoined(h->context, readPlayerId(m + 1));
        break;
    case MsgPlayerLeft:
        if (h->onPlayerLeft) h->onPlayerLeft(h->context, readPlayerId(m + 1));
        break;
    case MsgPlayerStatus:
        if (h->onPlayerStatus) h->onPlayerStatus(h->context, readPlayerId(m + 1), m[5] != 0);
        break;
    case MsgMatchEnd:
        // The enum has uint8_t as its fixed base, so any byte can be cast and passed on, even one
        // that names no result.
        if (h->onMatchEnd) h->onMatchEnd(h->context, static_cast<LobbyResult>(m[1]));
        break;
    case MsgTurn:
        if (h->onTurn) h->onTurn(h->context, m[1] != ColourRed);
        break;
    case MsgCoinPlaced:
        if (h->onCoinPlaced) h->onCoinPlaced(h->context, m[1], m[2], m[3] != ColourRed);
        break;
    case MsgMatchStart:
        if (h->onMatchStart) h->onMatchStart(h->context, m[1] != ColourRed, readPlayerId(m + 2));
        break;
    }
    return true;
}
