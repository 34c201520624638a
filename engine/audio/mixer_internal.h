// The device state behind mixer.h, and the conversion of a mix into the
// device's sample format.
#pragma once
#include <SDL_audio.h>

#include <cstdint>

#include "engine/audio/mixer.h"

struct AudioDevice {
    bool audioOpen = false;             // SDL's audio output is open and playing
    SDL_AudioSpec spec{};               // as opened (completed by SDL)
    float* mixBuffer = nullptr;         // channels x frames per buffer
    uint64_t mixSize = 0;               // floats in mixBuffer
    MixCallback mixCallback = nullptr;  // sees each mix before the master volume
};

// The one device. The mixer reads `spec` for the buffer's layout, so tests
// may fill it in and call qnMixAudio without opening a device.
extern AudioDevice qnAudioDevice;

uint32_t qnBytesPerSample(SDL_AudioFormat format);
// Stores `count` mixed values in the format (values beyond [-1, 1] are
// clipped; an undefined value is stored as 0).
void qnConvertMix(const float* mix, uint64_t count, SDL_AudioFormat format, uint8_t* out);
