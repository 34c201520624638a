// Sound sources: sounds held in memory as decoded 32-bit float samples, read
// from SWAG or Ogg Vorbis files on a loader thread of their own. Sources are
// shared by file name and freed by the garbage collection once nothing uses
// them (no Sound plays them and no SoundSourceUsed hook claims them).
//
// Reading a source while its loader runs: load loadState (acquire) first,
// then frames (acquire); use only the first `frames` frames, and treat the
// source as complete only once loadState is 2. Once loadState is 1 or 2,
// samples, rate and channels are set and never change again.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/base/allocator.h"
#include "engine/base/list.h"

// How far a source's loader has come.
enum LoadState : uint8_t {
    LoadQueued = 0,    // the loader has not begun
    LoadLoading = 1,   // samples, rate and channels are set; frames grows
    LoadFinished = 2,  // the loader is done, successfully or not, and wrote its last
};

struct SoundSource {
    float* samples = nullptr;                      // frame after frame, channels side by side; null when loading failed
    char* path = nullptr;                          // owned: the name the source was loaded by
    int64_t listIndex = 0;                         // kept by "Quarn: Sound Sources"
    int64_t slot = 0;                              // kept by "Quarn: Sound Source Allocator"
    std::atomic<uint32_t> frames{0};               // complete frames decoded so far; only grows
    uint32_t rate = 0;                             // frames per second
    std::atomic<LoadState> loadState{LoadQueued};  // written last by the loader
    uint8_t channels = 0;                          // 1 or 2 from SWAG; 1, 2, 4 or 6 from Ogg Vorbis
};

extern List qnSoundSources;               // "Quarn: Sound Sources"
extern Allocator qnSoundSourceAllocator;  // "Quarn: Sound Source Allocator"

// Return the registered source of that path (whatever format it was loaded
// as), or register a new one and start its loader thread, returning before
// any data is decoded. Null path: null. A file that cannot be read, is not
// of the format or claims more data than fits in memory gives a source that
// finishes with no samples and 0 frames.
SoundSource* qnLoadSwag(const char* path);
SoundSource* qnLoadOgg(const char* path);

// True when no Sound plays the source and no SoundSourceUsed hook claims it.
// Only reads (the Sound registry under the audio lock); runs on the Bulk
// Handler threads during a collection pass.
bool qnSoundSourceCollectable(SoundSource* source);
// Removes the source from the registry, waits for its loader to finish and
// frees it. Main thread.
void qnFreeSoundSource(SoundSource* source);

// GC hook: frees every source that is collectable (a bulk pass).
void qnCollectSoundSources(void* unused);
// Shutdown: frees every source (waiting for running loaders) and releases
// the registry's storage and the Allocator's blocks.
void qnFreeAllSoundSources();
