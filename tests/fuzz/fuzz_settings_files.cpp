// The two readers of the files kept between runs ("settings" and
// "keybinds") on arbitrary bytes: no crash, no leak, no huge allocation, and
// what they make of the bytes stays within what the format can express.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/keybind.h"
#include "engine/core/settings_file_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;  // fmemopen needs at least one byte; the empty file has a unit test
    std::vector<uint8_t> bytes(data, data + size);

    FILE* f = fmemopen(bytes.data(), size, "rb");
    if (!f) return 0;
    SavedSettings s;
    qnReadSettings(f, &s);
    std::fclose(f);
    if (s.width < 0 || s.width > 0xffff || s.height < 0 || s.height > 0xffff) __builtin_trap();
    if (!std::isfinite(s.masterVolume)) __builtin_trap();

    f = fmemopen(bytes.data(), size, "rb");
    if (!f) return 0;
    qnReadKeyBinds(f);
    std::fclose(f);
    // Every entry takes at least 5 bytes, after the 4-byte count.
    if (qnKeyBindList.count > (size >= 4 ? (size - 4) / 5 : 0)) __builtin_trap();
    for (uint64_t i = 0; i < qnKeyBindList.count; i++) {
        const KeyBind* b = qnListAt<KeyBind>(&qnKeyBindList, i);
        if (!b->name || std::strlen(b->name) > size) __builtin_trap();
        if (b->held || b->onDown || b->onUp) __builtin_trap();
        if ((b->key.kind == InputMouse || b->key.kind == InputWheel) && b->key.code > 0xff) __builtin_trap();
        if (b->key.kind != InputKeyboard && b->key.kind != InputMouse && b->key.kind != InputWheel && b->key.code != 0)
            __builtin_trap();
    }
    qnFreeKeyBinds();
    return 0;
}
