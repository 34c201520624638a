// Building the bytes of "settings" and "keybinds" files by hand, so tests
// compare what the engine writes with what the format says, byte for byte.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

inline std::string u32le(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

inline std::string floatBytes(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return u32le(bits);
}

inline std::string settingsBytes(bool fullscreen, bool vsync, bool mute, bool maximised, uint32_t width,
                                 uint32_t height, float volume) {
    std::string s;
    s += static_cast<char>(fullscreen);
    s += static_cast<char>(vsync);
    s += static_cast<char>(mute);
    s += static_cast<char>(maximised);
    return s + u32le(width) + u32le(height) + floatBytes(volume);
}

// The file a run with no "settings" file and no change writes back.
inline std::string defaultSettingsBytes() { return settingsBytes(false, true, true, false, 1280, 720, 1.0f); }

// One key-bind entry: length, name, kind, then the code as the kind needs.
inline std::string bindEntry(const std::string& name, uint8_t kind, uint32_t code) {
    std::string s = u32le(static_cast<uint32_t>(name.size())) + name;
    s += static_cast<char>(kind);
    if (kind == 1) s += u32le(code);
    else if (kind == 2 || kind == 3) s += static_cast<char>(code & 0xff);
    return s;
}
