// Sounds: playing instances of a SoundSource, each with its own position,
// gain, speed, looping and end callback. While the audio device is open the
// mixer (mixer.h) advances them buffer by buffer on the audio thread; while
// it is closed the frame step advances them by the frame time, so that they
// still end, loop and call onEnd on time.
//
// The registry and every Sound are guarded by the audio lock
// (SDL_LockAudio/SDL_UnlockAudio). While the device is open, owners change
// `playing`, `looping`, `volume`, `speed` and `onEnd` under that lock; the
// operations below take it themselves.
#pragma once
#include <cstdint>

#include "engine/base/allocator.h"
#include "engine/base/list.h"

struct SoundSource;

struct Sound {
    SoundSource* source = nullptr;          // what it plays; null plays nothing
    void (*onEnd)(Sound* sound) = nullptr;  // a non-looping Sound reached the end of a finished source
    int64_t listIndex = 0;                  // kept by "Quarn: Sounds"
    int64_t slot = 0;                       // kept by "Quarn: Sound Allocator"
    uint64_t position = 0;                  // next source frame to play
    float volume = 1;                       // gain
    float speed = 1;                        // 1 plays at the source's own rate
    float fraction = 0;                     // fractional part of the play position, in [0, 1)
    bool playing = false;                   // advanced and mixed
    bool looping = false;                   // at the end of a finished source, wrap to its start
    bool autoFree = false;                  // collected once it has nothing more to play
};

extern List qnSounds;               // "Quarn: Sounds"
extern Allocator qnSoundAllocator;  // "Quarn: Sound Allocator"

// Registers a Sound at position 0 (under the audio lock).
Sound* qnCreateSound(SoundSource* source, bool autoFree, bool playing, bool looping, double volume, double speed);
// Back to the start, playing (under the audio lock).
void qnRestartSound(Sound* sound);

// Advances every playing Sound by `seconds` without output: stops the ones
// that reach the end of a finished source (calling onEnd) and wraps the
// looping ones. The caller holds the audio lock.
void qnAdvanceSounds(float seconds);
// Stops a Sound: not playing, back to the start, then onEnd if set.
void qnStopSound(Sound* sound);

// True when autoFree is set and the Sound is not playing, has no source, or
// its source finished loading with no frames. Only reads.
bool qnSoundCollectable(Sound* sound);
// Removes the Sound from the registry and frees it (under the audio lock).
void qnFreeSound(Sound* sound);

// GC hook: frees every collectable Sound (a bulk pass).
void qnCollectSounds(void* unused);
// Shutdown: frees every Sound, releases the registry's storage and the
// Allocator's blocks.
void qnFreeAllSounds();
