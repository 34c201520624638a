// The game's sound files, by their names in the run folder: the sound
// generator writes exactly these and the game loads them by the same names.
// No engine dependency.
#pragma once

#include <cstdint>

enum SoundFile : uint8_t {
    SoundLand1,  // a coin comes to rest in the bottom row ...
    SoundLand2,
    SoundLand3,
    SoundLand4,
    SoundLand5,
    SoundLand6,  // ... and in the top row: each a little brighter than the one below
    SoundWin,
    SoundLoss,
    SoundDraw,
    SoundMatchStart,
    SoundInvite,
    SoundClick,
    SoundFileCount
};

inline constexpr const char* SoundFileNames[SoundFileCount] = {
    "rd/land1.ogg", "rd/land2.ogg", "rd/land3.ogg", "rd/land4.ogg",       "rd/land5.ogg",  "rd/land6.ogg",
    "rd/win.ogg",   "rd/loss.ogg",  "rd/draw.ogg",  "rd/match_start.ogg", "rd/invite.ogg", "rd/click.ogg",
};

inline constexpr int LandingSounds = SoundLand6 - SoundLand1 + 1;

// The knock of a coin that comes to rest in `row` (0 is the bottom row).
inline SoundFile landingSound(int row) {
    const int clamped = row < 0 ? 0 : row >= LandingSounds ? LandingSounds - 1 : row;
    return static_cast<SoundFile>(SoundLand1 + clamped);
}
