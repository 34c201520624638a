// The wire protocol byte for byte: every message both ways, minimum lengths,
// extra bytes, colours and result texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/messages.h"
#include "tests/support/lobby_messages.h"

namespace {

// Turns text such as "01 2a" into bytes; an empty text gives no bytes, which is how the tables
// write an empty message.
Bytes hex(const char* text) {
    Bytes b;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            p++;
            continue;
        }
        // Takes exactly two characters at a time, so each byte must be written with both digits:
        // "2a" gives 42, and zero is "00".
        b.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return b;
}

// The last two bytes are one accented letter in UTF-8. There is no closing null, so sizeof is the
// name's length, 5.
const uint8_t AdaName[] = {'A', 'd', 'a', 0xC3, 0xA9};

struct EncodeCase {
    const char* what;
    Bytes bytes;
    const char* expect;
};

TEST(Protocol, EncodesEveryMessage) {
    // Static, so that the lambda below can use it without a capture.
    static uint8_t buf[64];
    // Copies the bytes out at once, since all the encoders write to the same buffer. The rows of a
    // braced list are evaluated in order, so each message is copied before the next one overwrites
    // it.
    auto enc = [](size_t n) { return Bytes(buf, buf + n); };
    // Ids are four bytes, lowest first: 258 is 0x0102 and goes out as 02 01 00 00. A type byte has
    // meaning only together with its direction: 00 sets a name on the way to the server and
    // announces a player's name on the way back, and 66 is likewise used both ways. A name carries
    // no length and no terminator; it runs to the end of the message.
    const EncodeCase cases[] = {
        {"MsgSetName", enc(encodeSetName(buf, AdaName, sizeof AdaName)), "00 41 64 61 c3 a9"},
        {"MsgSetName, default", enc(encodeSetName(buf, nullptr, 0)), "00"},
        {"MsgInvite, id 1", enc(encodeInvite(buf, 1)), "01 01 00 00 00"},
        {"MsgAcceptInvite", enc(encodeAcceptInvite(buf, 0x12345678)), "02 78 56 34 12"},
        {"MsgDropCoin", enc(encodeDropCoin(buf, 6)), "66 06"},
        {"MsgPlayerName", enc(encodePlayerName(buf, 1, AdaName, sizeof AdaName)), "00 01 00 00 00 41 64 61 c3 a9"},
        {"MsgPlayerName, default", enc(encodePlayerName(buf, 258, nullptr, 0)), "00 02 01 00 00"},
        {"MsgInviteReceived", enc(encodeInviteReceived(buf, 0xfffffffe)), "01 fe ff ff ff"},
        {"MsgPlayerJoined", enc(encodePlayerJoined(buf, 1)), "04 01 00 00 00"},
        {"MsgPlayerLeft", enc(encodePlayerLeft(buf, 65536)), "05 00 00 01 00"},
        {"MsgPlayerStatus, busy", enc(encodePlayerStatus(buf, 7, true)), "06 07 00 00 00 01"},
        {"MsgPlayerStatus, free", enc(encodePlayerStatus(buf, 7, false)), "06 07 00 00 00 00"},
        {"MsgMatchEnd", enc(encodeMatchEnd(buf, ResultStalemate)), "64 03"},
        {"MsgTurn, red", enc(encodeTurn(buf, false)), "65 00"},
        {"MsgTurn, blue", enc(encodeTurn(buf, true)), "65 01"},
        {"MsgCoinPlaced", enc(encodeCoinPlaced(buf, 3, 5, true)), "66 03 05 01"},
        {"MsgMatchStart, red against 1", enc(encodeMatchStart(buf, false, 1)), "67 00 01 00 00 00"},
        {"MsgMatchStart, blue", enc(encodeMatchStart(buf, true, 0xa1b2c3d4)), "67 01 d4 c3 b2 a1"},
    };
    for (const EncodeCase& c : cases) EXPECT_EQ(hexBytes(c.bytes), c.expect) << c.what;
}

// Each message is taken whole and refused when any of its bytes is missing,
// both ways, and fits the room callers keep for a fixed-size message.
TEST(Protocol, AMessageCutShortIsRefused) {
    static uint8_t buf[64];
    auto enc = [](size_t n) { return Bytes(buf, buf + n); };
    // The names are left empty here, because a name cut short is still a valid, shorter name. Only
    // the type byte and the id can be missing from those messages.
    const Bytes fromClients[] = {
        enc(encodeSetName(buf, nullptr, 0)),
        enc(encodeInvite(buf, 7)),
        enc(encodeAcceptInvite(buf, 7)),
        enc(encodeDropCoin(buf, 3)),
    };
    const Bytes fromServer[] = {
        enc(encodePlayerName(buf, 7, nullptr, 0)),
        enc(encodeInviteReceived(buf, 7)),
        enc(encodePlayerJoined(buf, 7)),
        enc(encodePlayerLeft(buf, 7)),
        enc(encodePlayerStatus(buf, 7, true)),
        enc(encodeMatchEnd(buf, ResultRedWins)),
        enc(encodeTurn(buf, true)),
        enc(encodeCoinPlaced(buf, 1, 2, true)),
        enc(encodeMatchStart(buf, true, 7)),
    };
    // The longest fixed messages are the player status, with type, id and flag (1 + 4 + 1), and
    // the match start, with type, colour and id (1 + 1 + 4).
    EXPECT_EQ(LobbyFixedMessageMax, 6u);
    const LobbyHandlers none = {};
    ClientMessage m;
    for (const Bytes& b : fromClients) {
        SCOPED_TRACE(hexBytes(b));
        EXPECT_LE(b.size(), LobbyFixedMessageMax);
        EXPECT_TRUE(decodeClientMessage(b.data(), b.size(), &m));
        // Tries every shorter length from 0 up. An invite has 5 bytes, so lengths 0 to 4 must all
        // be refused.
        for (size_t cut = 0; cut < b.size(); cut++) EXPECT_FALSE(decodeClientMessage(b.data(), cut, &m)) << cut;
    }
    for (const Bytes& b : fromServer) {
        SCOPED_TRACE(hexBytes(b));
        EXPECT_LE(b.size(), LobbyFixedMessageMax);
        EXPECT_TRUE(dispatchLobbyBytes(b.data(), b.size(), &none));
        for (size_t cut = 0; cut < b.size(); cut++) EXPECT_FALSE(dispatchLobbyBytes(b.data(), cut, &none)) << cut;
    }
}

TEST(Protocol, IdsAreLittleEndianAtAnyAlignment) {
    uint8_t buf[9] = {};
    // Offset 3 is not a multiple of four, so reading or writing the id as a whole integer there
    // would be misaligned. The zeros around it in the expected text show that just four bytes are
    // written.
    writePlayerId(buf + 3, 1);
    EXPECT_EQ(hexBytes(Bytes(buf, buf + 9)), "00 00 00 01 00 00 00 00 00");
    EXPECT_EQ(readPlayerId(buf + 3), 1u);
    writePlayerId(buf + 1, 0xdeadbeef);
    EXPECT_EQ(readPlayerId(buf + 1), 0xdeadbeefu);
}

// Records every handler call as text, in the string the context points to.
std::string& callsOf(void* context) { return *static_cast<std::string*>(context); }
// The name comes with a length and no terminator, so the text is built from both. A length of 0 is
// recorded as "(none)", which keeps a default name apart from a real one.
void onName(void* c, PlayerId id, const uint8_t* name, size_t n) {
    callsOf(c) += "name " + std::to_string(id) +
                  (n ? " '" + std::string(reinterpret_cast<const char*>(name), n) + "'" : " (none)") + ";";
}
void onInvite(void* c, PlayerId id) { callsOf(c) += "invite " + std::to_string(id) + ";"; }
void onJoined(void* c, PlayerId id) { callsOf(c) += "joined " + std::to_string(id) + ";"; }
void onLeft(void* c, PlayerId id) { callsOf(c) += "left " + std::to_string(id) + ";"; }
void onStatus(void* c, PlayerId id, bool busy) {
    callsOf(c) += "status " + std::to_string(id) + (busy ? " busy;" : " free;");
}
// Records the raw code beside its text, so that an unknown code such as 7 is seen to arrive
// unchanged even though its text is that of a blue win.
void onEnd(void* c, LobbyResult r) {
    callsOf(c) += "end " + std::to_string(static_cast<int>(r)) + " " + lobbyResultText(r) + ";";
}
void onTurn(void* c, bool blue) { callsOf(c) += blue ? "turn blue;" : "turn red;"; }
void onCoin(void* c, uint8_t column, uint8_t r, bool blue) {
    callsOf(c) += "coin " + std::to_string(column) + "," + std::to_string(r) + (blue ? " blue;" : " red;");
}
void onStart(void* c, bool blue, PlayerId opp) {
    callsOf(c) += std::string("start ") + (blue ? "blue" : "red") + " vs " + std::to_string(opp) + ";";
}

// Every handler, recording into *context.
LobbyHandlers recorder(std::string* calls) {
    // The handlers keep only a pointer to the string, so it must outlive them. The context must be
    // a std::string, because callsOf casts it back without a check.
    return {
        .context = calls,
        .onPlayerName = onName,
        .onInviteReceived = onInvite,
        .onPlayerJoined = onJoined,
        .onPlayerLeft = onLeft,
        .onPlayerStatus = onStatus,
        .onMatchEnd = onEnd,
        .onTurn = onTurn,
        .onCoinPlaced = onCoin,
        .onMatchStart = onStart,
    };
}

// One message in hex and the text that the recording handlers should leave behind.
struct DispatchCase {
    const char* bytes;
    const char* expect;  // "" : ignored
};

// Used with recording handlers and again with none. A message that is too short is refused, while
// extra bytes at the end are ignored: "01 2a 00 00 00 ff ff" is still invite 42. A colour or busy
// flag is true for any value but 0, so 02 means busy and ff means blue. The rows at the end have
// types that the server does not send, such as 02, which only clients use.
const DispatchCase ServerMessages[] = {
    {"00 01 00 00 00 41 64 61", "name 1 'Ada';"},
    {"00 01 00 00 00", "name 1 (none);"},
    {"00 01 00 00", ""},
    {"01 2a 00 00 00", "invite 42;"},
    {"01 2a 00 00 00 ff ff", "invite 42;"},
    {"01 2a 00 00", ""},
    {"04 01 00 00 00", "joined 1;"},
    {"04 01 00 00", ""},
    {"05 00 01 00 00", "left 256;"},
    {"05", ""},
    {"06 05 00 00 00 00", "status 5 free;"},
    {"06 05 00 00 00 02", "status 5 busy;"},
    {"06 05 00 00 00", ""},
    {"64 00", "end 0 Other player abandoned the match.;"},
    {"64 01", "end 1 Red wins!;"},
    {"64 02", "end 2 Blue wins!;"},
    {"64 03", "end 3 Stalemate - nobody wins.;"},
    {"64 07", "end 7 Blue wins!;"},
    {"64", ""},
    {"65 00", "turn red;"},
    {"65 ff", "turn blue;"},
    {"65", ""},
    {"66 03 05 00", "coin 3,5 red;"},
    {"66 00 00 01 99", "coin 0,0 blue;"},
    {"66 03 05", ""},
    {"67 00 09 00 00 00", "start red vs 9;"},
    {"67 01 09 00 00 00", "start blue vs 9;"},
    {"67 ff 09 00 00 00 00", "start blue vs 9;"},
    {"67 01 09 00 00", ""},
    {"", ""},
    {"02 01 00 00 00", ""},
    {"03 01 00 00 00 00", ""},
    {"07 01 00 00 00 00", ""},
    {"63 00", ""},
    {"68 00 00 00 00 00 00", ""},
    {"ff", ""},
};

TEST(Protocol, DispatchesServerMessagesByTypeAndLength) {
    std::string calls;
    const LobbyHandlers handlers = recorder(&calls);
    for (const DispatchCase& c : ServerMessages) {
        // Without this, the calls of earlier rows would stay in front of this row's text.
        calls.clear();
        const Bytes b = hex(c.bytes);
        const bool valid = dispatchLobbyBytes(b.data(), b.size(), &handlers);
        EXPECT_EQ(calls, c.expect) << "message: " << c.bytes;
        // A valid message leaves some text and a refused one leaves none, so the expected text
        // also gives the expected return value.
        EXPECT_EQ(valid, *c.expect != 0) << "message: " << c.bytes;
    }
}

TEST(Protocol, UnsetHandlersAreSkipped) {
    const LobbyHandlers none = {};
    for (const DispatchCase& c : ServerMessages) {
        const Bytes b = hex(c.bytes);
        // The return value tells whether the message was well formed, not whether somebody handled
        // it, so it must be the same as with all handlers set.
        EXPECT_EQ(dispatchLobbyBytes(b.data(), b.size(), &none), *c.expect != 0) << c.bytes;
    }
}

// The fields a message does not carry are expected as 0 or empty: an invite has no column and a
// dropped coin has no id.
struct ClientCase {
    const char* bytes;
    bool valid;
    uint8_t type;
    PlayerId id;
    const char* name;
    uint8_t column;
};

TEST(Protocol, DecodesClientMessages) {
    // Column 9 decodes as valid although the board has seven columns. Decoding checks only type
    // and length, so a decoded column may still lie off the board.
    const ClientCase cases[] = {
        {"00 41 64 61", true, MsgSetName, 0, "Ada", 0},
        {"00", true, MsgSetName, 0, "", 0},
        {"01 01 00 00 00", true, MsgInvite, 1, "", 0},
        {"01 01 00 00 00 77", true, MsgInvite, 1, "", 0},
        {"01 01 00 00", false, 0, 0, "", 0},
        {"02 ff 00 00 01", true, MsgAcceptInvite, 0x010000ff, "", 0},
        {"02", false, 0, 0, "", 0},
        {"66 06", true, MsgDropCoin, 0, "", 6},
        {"66 09 00", true, MsgDropCoin, 0, "", 9},
        {"66", false, 0, 0, "", 0},
        {"", false, 0, 0, "", 0},
        {"03 00", false, 0, 0, "", 0},
        {"65 00", false, 0, 0, "", 0},
    };
    for (const ClientCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Bytes b = hex(c.bytes);
        ClientMessage m;
        ASSERT_EQ(decodeClientMessage(b.data(), b.size(), &m), c.valid);
        // After a refusal the message's fields mean nothing, so they are not compared.
        if (!c.valid) continue;
        EXPECT_EQ(m.type, c.type);
        EXPECT_EQ(m.id, c.id);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.name), m.nameLength), c.name);
        EXPECT_EQ(m.column, c.column);
    }
}

TEST(Protocol, ResultTexts) {
    EXPECT_STREQ(lobbyResultText(ResultAbandoned), "Other player abandoned the match.");
    EXPECT_STREQ(lobbyResultText(ResultRedWins), "Red wins!");
    EXPECT_STREQ(lobbyResultText(ResultBlueWins), "Blue wins!");
    EXPECT_STREQ(lobbyResultText(ResultStalemate), "Stalemate - nobody wins.");
    // The result travels as one byte, so this covers every code without a text of its own. Each
    // must still give a text, and that is the blue win, as in the dispatch row "64 07".
    for (int code = 4; code < 256; code++) EXPECT_STREQ(lobbyResultText(static_cast<LobbyResult>(code)), "Blue wins!");
}

}  // namespace
