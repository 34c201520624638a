// Arbitrary bytes as a message from the server (the client's dispatch) and
// as a message from a client (the server's decoding and name cleaning).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "protocol/messages.h"
#include "server/names.h"

// Visible outside this file, so that the handlers' reads are kept.
uint32_t fuzzProtocolSink;
#define sink fuzzProtocolSink

namespace {

void touch(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; i++) sink += p[i];
}
void onName(void*, PlayerId id, const uint8_t* name, size_t n) { sink += id, touch(name, n); }
void onId(void*, PlayerId id) { sink += id; }
void onStatus(void*, PlayerId id, bool busy) { sink += id + busy; }
void onEnd(void*, LobbyResult r) { sink += static_cast<uint32_t>(strlen(lobbyResultText(r))); }
void onTurn(void*, bool blue) { sink += blue; }
void onCoin(void*, uint8_t c, uint8_t r, bool blue) { sink += c + r + blue; }
void onStart(void*, bool blue, PlayerId opp) { sink += opp + blue; }

const LobbyHandlers Handlers = {
    .onPlayerName = onName,
    .onInviteReceived = onId,
    .onPlayerJoined = onId,
    .onPlayerLeft = onId,
    .onPlayerStatus = onStatus,
    .onMatchEnd = onEnd,
    .onTurn = onTurn,
    .onCoinPlaced = onCoin,
    .onMatchStart = onStart,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that any read past the end is caught.
    uint8_t* copy = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (size) memcpy(copy, data, size);
    dispatchLobbyBytes(copy, size, &Handlers);

    ClientMessage m;
    if (decodeClientMessage(copy, size, &m)) {
        // What decodes encodes back to the same leading bytes.
        uint8_t again[2048];
        size_t n = 0;
        switch (m.type) {
        case MsgSetName:
            if (m.nameLength < sizeof again) n = encodeSetName(again, m.name, m.nameLength);
            break;
        case MsgInvite: n = encodeInvite(again, m.id); break;
        case MsgAcceptInvite: n = encodeAcceptInvite(again, m.id); break;
        case MsgDropCoin: n = encodeDropCoin(again, m.column); break;
        }
        if (n > size || (n && memcmp(again, copy, n) != 0)) abort();
        if (m.type == MsgSetName) {
            uint8_t clean[LobbyNameMax];
            const size_t len = cleanPlayerName(m.name, m.nameLength, clean);
            if (len > LobbyNameMax) abort();
            for (size_t i = 0; i < len; i++)
                if (clean[i] < 32 || clean[i] == 127) abort();
        }
    }
    free(copy);
    return 0;
}
