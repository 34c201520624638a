// The lobby's rule for shown names.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t LobbyNameMax = 32;

// Copies the name with every control byte (0 to 31 and 127) removed, cut to
// at most LobbyNameMax bytes without splitting a UTF-8 sequence. out holds
// LobbyNameMax bytes; returns the length, 0 meaning the default name.
size_t cleanPlayerName(const uint8_t* name, size_t length, uint8_t* out);
