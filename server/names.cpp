#include "server/names.h"

static bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

size_t cleanPlayerName(const uint8_t* name, size_t length, uint8_t* out) {
    size_t n = 0;
    for (size_t i = 0; i < length; i++) {
        const uint8_t b = name[i];
        if (b < 32 || b == 127) continue;
        if (n < LobbyNameMax) {
            out[n++] = b;
            continue;
        }
        // Full, and b would have come next: when it continues a character,
        // that character is cut in two, so drop the part that was kept. A
        // character has at most 3 continuation bytes; longer runs are not
        // UTF-8 and are cut where they are.
        if (isContinuation(b)) {
            size_t back = n;
            while (back > 0 && n - back < 3 && isContinuation(out[back - 1])) back--;
            if (back > 0 && out[back - 1] >= 0xC0) n = back - 1;
        }
        break;
    }
    return n;
}
