// Mixing one Sound into the mix buffer: resampled by its step, mapped onto
// the device's channels, with the end and loop rules. Audio thread, under
// the audio lock.
#pragma once
#include <cstdint>

#include "engine/audio/sound.h"

// Adds the Sound's next `frames` frames into `mix` (frames x channels
// floats) for a device of `frequency` frames per second, then stops or wraps
// it if it reached the end of a finished source.
void qnMixSound(Sound* sound, float* mix, uint32_t frames, uint8_t channels, int frequency);
