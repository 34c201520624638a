// The lobby wire protocol: every message between the game and the lobby
// server, encoded and decoded byte for byte. Pure bytes, no networking: the
// server and the client both build on it.
//
// Every message is one ENet packet whose byte 0 is its type code. Player ids
// travel as 4 little-endian bytes at any alignment. Names have no length
// field and no terminator: a name is the rest of its packet.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

typedef uint32_t PlayerId;

constexpr uint16_t LobbyPort = 42069;
constexpr int LobbyChannels = 4;

// Type codes of the messages from a client to the server.
enum ClientMessageType : uint8_t {
    MsgSetName = 0,       // name bytes follow; exactly 1 byte asks for the default name
    MsgInvite = 1,        // id of the invited player
    MsgAcceptInvite = 2,  // id of the inviting player
    MsgDropCoin = 102,    // column 0 to 6
};

// Type codes of the messages from the server to a client.
enum ServerMessageType : uint8_t {
    MsgPlayerName = 0,      // id, then the name (absent when the message is 5 bytes)
    MsgInviteReceived = 1,  // id of the inviting player
    MsgPlayerJoined = 4,    // id
    MsgPlayerLeft = 5,      // id
    MsgPlayerStatus = 6,    // id, busy byte (0 free, other busy)
    MsgMatchEnd = 100,      // result code
    MsgTurn = 101,          // colour to move
    MsgCoinPlaced = 102,    // column, row (0 bottom), colour
    MsgMatchStart = 103,    // this client's colour, opponent's id
};

// Result codes of MsgMatchEnd. A received code may be any byte: those past
// ResultStalemate count as ResultBlueWins.
enum LobbyResult : uint8_t {
    ResultAbandoned = 0,
    ResultRedWins = 1,
    ResultBlueWins = 2,
    ResultStalemate = 3,
};

// Colour bytes: 0 is red, any other value blue. Encoders write these.
enum LobbyColour : uint8_t { ColourRed = 0, ColourBlue = 1 };

// Every message's length by its type code, one table a direction, kept the
// way ENet keeps its command sizes: a decoder checks a message against its
// type's entry before it reads a byte of it, and an encoder's result is its
// type's entry. A fixed-size message is exactly that long (bytes beyond it
// in a received one are ignored); MsgSetName and MsgPlayerName are that long
// before their name. 0: no message of that direction has the code.
using MessageSizes = std::array<uint8_t, 256>;

inline constexpr MessageSizes ClientMessageSizes = [] {
    MessageSizes s{};
    s[MsgSetName] = 1;       // type
    s[MsgInvite] = 5;        // type, id
    s[MsgAcceptInvite] = 5;  // type, id
    s[MsgDropCoin] = 2;      // type, column
    return s;
}();

inline constexpr MessageSizes ServerMessageSizes = [] {
    MessageSizes s{};
    s[MsgPlayerName] = 5;      // type, id
    s[MsgInviteReceived] = 5;  // type, id
    s[MsgPlayerJoined] = 5;    // type, id
    s[MsgPlayerLeft] = 5;      // type, id
    s[MsgPlayerStatus] = 6;    // type, id, busy
    s[MsgMatchEnd] = 2;        // type, result
    s[MsgTurn] = 2;            // type, colour
    s[MsgCoinPlaced] = 4;      // type, column, row, colour
    s[MsgMatchStart] = 6;      // type, colour, id
    return s;
}();

// Room for any message but a named one, whose room is its table entry plus
// the name's length.
inline constexpr size_t LobbyFixedMessageMax = [] {
    size_t most = 0;
    for (const MessageSizes* sizes : {&ClientMessageSizes, &ServerMessageSizes})
        for (uint8_t size : *sizes) most = size > most ? size : most;
    return most;
}();

// The text a client shows for a result code; codes other than 0 to 3 are
// shown as 2 ("Blue wins!").
const char* lobbyResultText(LobbyResult result);

// Little-endian ids at any alignment.
void writePlayerId(uint8_t* at, PlayerId id);
PlayerId readPlayerId(const uint8_t* at);

// Encoders. Each writes one whole message to out and returns its length.
size_t encodeSetName(uint8_t* out, const uint8_t* name, size_t nameLength);
size_t encodeInvite(uint8_t* out, PlayerId invited);
size_t encodeAcceptInvite(uint8_t* out, PlayerId inviter);
size_t encodeDropCoin(uint8_t* out, uint8_t column);

size_t encodePlayerName(uint8_t* out, PlayerId id, const uint8_t* name, size_t nameLength);
size_t encodeInviteReceived(uint8_t* out, PlayerId inviter);
size_t encodePlayerJoined(uint8_t* out, PlayerId id);
size_t encodePlayerLeft(uint8_t* out, PlayerId id);
size_t encodePlayerStatus(uint8_t* out, PlayerId id, bool busy);
size_t encodeMatchEnd(uint8_t* out, LobbyResult result);
size_t encodeTurn(uint8_t* out, bool blueToMove);
size_t encodeCoinPlaced(uint8_t* out, uint8_t column, uint8_t row, bool blue);
size_t encodeMatchStart(uint8_t* out, bool playingBlue, PlayerId opponent);

// A decoded client-to-server message. name points into the decoded bytes.
struct ClientMessage {
    ClientMessageType type = MsgSetName;  // byte 0
    PlayerId id = 0;                      // MsgInvite, MsgAcceptInvite: the other player
    const uint8_t* name = nullptr;        // MsgSetName: the name's bytes (nameLength 0: default name)
    size_t nameLength = 0;                // MsgSetName: bytes at name
    uint8_t column = 0;                   // MsgDropCoin, as sent (not range-checked)
};

// Decodes a message from a client: false for an empty message, an unknown
// type or one shorter than its type's length. Bytes beyond a fixed-size
// message's length are ignored.
bool decodeClientMessage(const uint8_t* data, size_t size, ClientMessage* out);

// Handlers of the server's messages, called with decoded values. A handler
// left null is skipped. Name bytes point into the message: copy them, never
// keep the pointer. Colours are decoded (0 red, anything else blue); the
// result code, column and row are passed on as received. Every handler gets
// context first, as it was set: whoever fills the handlers in owns it.
struct LobbyHandlers {
    void* context = nullptr;  // handed to every handler; the dispatcher never reads it
    // MsgPlayerName; nameLength 0: no name came.
    void (*onPlayerName)(void* context, PlayerId id, const uint8_t* name, size_t nameLength) = nullptr;
    void (*onInviteReceived)(void* context, PlayerId inviter) = nullptr;                    // MsgInviteReceived
    void (*onPlayerJoined)(void* context, PlayerId id) = nullptr;                           // MsgPlayerJoined
    void (*onPlayerLeft)(void* context, PlayerId id) = nullptr;                             // MsgPlayerLeft
    void (*onPlayerStatus)(void* context, PlayerId id, bool busy) = nullptr;                // MsgPlayerStatus
    void (*onMatchEnd)(void* context, LobbyResult result) = nullptr;                        // MsgMatchEnd
    void (*onTurn)(void* context, bool blueToMove) = nullptr;                               // MsgTurn
    void (*onCoinPlaced)(void* context, uint8_t column, uint8_t row, bool blue) = nullptr;  // MsgCoinPlaced
    void (*onMatchStart)(void* context, bool playingBlue, PlayerId opponent) = nullptr;     // MsgMatchStart
};

// Reads byte 0 of a message from the server and calls the handler of that
// type when the message is long enough. Empty, unknown and short messages
// are ignored (false is returned; true when the message was a valid one,
// whether a handler was set or not).
bool dispatchLobbyBytes(const uint8_t* data, size_t size, const LobbyHandlers* handlers);
