#include "engine/core/settings_file_internal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "engine/base/memory.h"
#include "engine/core/keybind.h"

// Little-endian field reads that report whether the whole field was there.
static bool readBytes(FILE* f, void* out, size_t n) { return std::fread(out, 1, n, f) == n; }

static bool readU8(FILE* f, uint8_t* v) { return readBytes(f, v, 1); }

static bool readU32(FILE* f, uint32_t* v) {
    uint8_t b[4];
    if (!readBytes(f, b, 4)) return false;
    *v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
    return true;
}

static void putU32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; i++) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bytes left between the position and the end of the file, so that a
// length field can be checked before anything is allocated for it.
static uint64_t bytesLeft(FILE* f) {
    long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end > here ? static_cast<uint64_t>(end - here) : 0;
}

void qnReadSettings(FILE* f, SavedSettings* s) {
    uint8_t flags[4];
    uint32_t width, height, volumeBits;
    // Each field is applied only when the file holds all of it.
    if (readU8(f, &flags[0])) s->fullscreen = flags[0] != 0;
    else return;
    if (readU8(f, &flags[1])) s->vsync = flags[1] != 0;
    else return;
    if (readU8(f, &flags[2])) s->muteWhileAway = flags[2] != 0;
    else return;
    if (readU8(f, &flags[3])) s->maximised = flags[3] != 0;
    else return;
    if (readU32(f, &width)) s->width = static_cast<int>(width & 0xffff);
    else return;
    if (readU32(f, &height)) s->height = static_cast<int>(height & 0xffff);
    else return;
    if (!readU32(f, &volumeBits)) return;
    float volume;
    std::memcpy(&volume, &volumeBits, sizeof volume);
    // Not-a-number or infinity would poison every mixed sample and the
    // volume label; such a field is treated as not held.
    if (std::isfinite(volume)) s->masterVolume = volume;
}

void qnReadSettingsFile(const char* path, SavedSettings* s) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return;
    qnReadSettings(f, s);
    std::fclose(f);
}

void qnReadKeyBinds(FILE* f) {
    uint32_t count;
    if (!readU32(f, &count)) return;
    uint64_t largest = 63;
    char* name = static_cast<char*>(qnAlloc(largest + 1));
    for (uint32_t e = 0; e < count; e++) {
        uint32_t length;
        if (!readU32(f, &length)) break;
        // A length the rest of the file cannot hold ends the reading before
        // anything is allocated for it.
        if (length > bytesLeft(f)) break;
        if (length > largest) {
            largest = length;
            name = static_cast<char*>(qnRealloc(name, largest + 1));
        }
        if (!readBytes(f, name, length)) break;
        name[length] = 0;
        InputKey key;
        uint8_t kind;
        if (!readU8(f, &kind)) break;
        key.kind = static_cast<InputKind>(kind);
        if (key.kind == InputKeyboard) {
            if (!readU32(f, &key.code)) break;
        } else if (key.kind == InputMouse || key.kind == InputWheel) {
            uint8_t code;
            if (!readU8(f, &code)) break;
            key.code = code;
        }
        qnBind(name, key);
    }
    std::free(name);
}

void qnReadKeyBindsFile(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return;
    qnReadKeyBinds(f);
    std::fclose(f);
}

// Pushes the file's bytes to the disk before the rename publishes it, so a
// system crash cannot leave the new name over lost contents. Best effort:
// a file system that cannot sync still gets the file.
static void syncToDisk(FILE* f) {
#ifdef _WIN32
    _commit(_fileno(f));
#else
    fsync(fileno(f));
#endif
}

// Writes bytes to "<path>.tmp" and renames it over path, so that a crash
// while writing never leaves a half-written file behind: the old file stays
// whole until the new one is complete.
static bool replaceFile(const char* path, const void* bytes, size_t n) {
    const std::string temp = std::string(path) + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes, 1, n, f) == n;
    ok = std::fflush(f) == 0 && ok;
    if (ok) syncToDisk(f);
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool qnWriteSettingsFile(const char* path, const SavedSettings& s) {
    uint8_t out[16];
    out[0] = s.fullscreen ? 1 : 0;
    out[1] = s.vsync ? 1 : 0;
    out[2] = s.muteWhileAway ? 1 : 0;
    out[3] = s.maximised ? 1 : 0;
    putU32(out + 4, static_cast<uint32_t>(s.width));
    putU32(out + 8, static_cast<uint32_t>(s.height));
    float volume = static_cast<float>(s.masterVolume);
    uint32_t bits;
    std::memcpy(&bits, &volume, sizeof bits);
    putU32(out + 12, bits);
    return replaceFile(path, out, sizeof out);
}

bool qnWriteKeyBindsFile(const char* path) {
    std::string bytes;
    auto u32 = [&](uint32_t v) {
        uint8_t b[4];
        putU32(b, v);
        bytes.append(reinterpret_cast<const char*>(b), 4);
    };
    u32(static_cast<uint32_t>(qnKeyBindList.count));
    for (uint64_t i = 0; i < qnKeyBindList.count; i++) {
        const KeyBind* b = qnListAt<KeyBind>(&qnKeyBindList, i);
        const size_t length = b->name ? std::strlen(b->name) : 0;
        u32(static_cast<uint32_t>(length));
        bytes.append(b->name ? b->name : "", length);
        bytes.push_back(static_cast<char>(b->key.kind));
        if (b->key.kind == InputKeyboard) u32(b->key.code);
        else if (b->key.kind == InputMouse || b->key.kind == InputWheel)
            bytes.push_back(static_cast<char>(b->key.code & 0xff));
    }
    return replaceFile(path, bytes.data(), bytes.size());
}
