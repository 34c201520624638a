// The engine's own sound format, SWAG, all fields little-endian:
//   u16 magic 420, u32 frame count n, u32 rate, u8 stereo flag (0: one
//   channel, else two), then n frames of unsigned 16-bit samples, left
//   before right. A stored v is the sample v * 2^-15 - 1.
#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "engine/audio/loader_internal.h"

static constexpr uint16_t SwagMagic = 420;
static constexpr int64_t HeaderBytes = 11;
static constexpr uint32_t ChunkFrames = 4096;  // frames read and published at a time

static uint16_t u16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

static uint32_t u32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

static bool readAll(SDL_RWops* file, void* out, size_t bytes) { return SDL_RWread(file, out, 1, bytes) == bytes; }

static int failed(SoundSource* source, SDL_RWops* file) {
    if (file) SDL_RWclose(file);
    qnFailLoad(source);
    return 0;
}

int qnSwagLoader(void* data) {
    SoundSource* source = static_cast<SoundSource*>(data);
    SDL_RWops* file = SDL_RWFromFile(source->path, "rb");
    if (!file) return failed(source, nullptr);
    uint8_t header[HeaderBytes];
    if (!readAll(file, header, HeaderBytes) || u16At(header) != SwagMagic) return failed(source, file);
    const uint32_t claimed = u32At(header + 2);
    const uint32_t rate = u32At(header + 6);
    const uint8_t channels = header[10] ? 2 : 1;

    // The format keeps frames x channels within 32 bits. Room is made only
    // for the frames the file holds: a short file stops at the end of its
    // data, with frames counting what was read, and a count that does not fit
    // in memory fails the load.
    if (uint64_t{claimed} * channels > UINT32_MAX) return failed(source, file);
    uint32_t frames = claimed;
    const int64_t size = SDL_RWsize(file);  // negative when unknown (a pipe)
    if (size >= HeaderBytes)
        frames = static_cast<uint32_t>(
            std::min<uint64_t>(frames, static_cast<uint64_t>(size - HeaderBytes) / (2u * channels)));
    float* samples = qnTryAllocSamples(frames, channels);
    if (!samples) return failed(source, file);
    qnBeginLoad(source, samples, rate, channels);

    uint8_t chunk[ChunkFrames * 2 * 2];
    uint32_t done = 0;
    while (done < frames) {
        const uint32_t want = std::min(ChunkFrames, frames - done);
        const size_t got = SDL_RWread(file, chunk, 1, want * 2u * channels) / (2u * channels);
        float* out = samples + static_cast<size_t>(done) * channels;
        for (size_t i = 0; i < got * channels; i++) out[i] = u16At(chunk + 2 * i) * (1.0f / 32768.0f) - 1.0f;
        done += static_cast<uint32_t>(got);
        qnPublishFrames(source, done);
        if (got < want) break;  // end of the data
    }
    SDL_RWclose(file);
    qnEndLoad(source);
    return 0;
}
