// Shared by the SWAG and Ogg Vorbis loaders: how a loader publishes its
// record to the threads that read it while it runs.
#pragma once
#include <cstdint>

#include "engine/audio/sound_source.h"

// Thread functions, started detached with the record as their argument.
int qnSwagLoader(void* source);
int qnOggLoader(void* source);

// Room for frames x channels samples, or null when that does not fit in
// memory (a failed load, not the end of the program).
float* qnTryAllocSamples(uint64_t frames, uint64_t channels);
// Publishes samples, rate and channels with loadState 1 and frames 0.
void qnBeginLoad(SoundSource* source, float* samples, uint32_t rate, uint8_t channels);
// Publishes that the first `frames` frames are complete.
void qnPublishFrames(SoundSource* source, uint32_t frames);
// The loader's last write: loadState 2 (after a successful or failed load).
void qnEndLoad(SoundSource* source);
// A load that produced nothing: no samples, 0 frames, loadState 2.
void qnFailLoad(SoundSource* source);
