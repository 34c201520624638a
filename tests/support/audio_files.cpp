/*
 * Builds audio test data in memory, as file bytes or float samples, and polls with a time limit
 * for work finishing on another thread.
 */
#include "tests/support/audio_files.h"

#include <SDL.h>

#include <cmath>

#include "engine/audio/sound_source.h"

// Low byte first whatever the host's order: 0x1234 in 2 bytes gives 34 12.
static void putLE(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The header takes 11 bytes; frames is written as given, never compared with the number of
// samples.
std::string swagBytes(uint32_t frames, uint32_t rate, uint8_t stereoFlag, const std::vector<uint16_t>& samples,
                      uint16_t magic) {
    std::string out;
    putLE(out, magic, 2);
    putLE(out, frames, 4);
    putLE(out, rate, 4);
    putLE(out, stereoFlag, 1);
    for (uint16_t s : samples) putLE(out, s, 2);
    return out;
}

uint16_t swagSample(double x) {
    // Silence maps to 32768; 1.0 gives 65536, which the clamp below brings to 65535.
    const double v = std::lround((x + 1.0) * 32768.0);
    return static_cast<uint16_t>(v < 0 ? 0 : v > 65535 ? 65535 : v);
}

std::vector<float> sine(double hz, double amp, long rate, size_t frames) {
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; i++) out[i] = static_cast<float>(amp * std::sin(2 * M_PI * hz * i / rate));
    return out;
}

bool waitFor(const std::function<bool()>& condition, double seconds) {
    const uint64_t end = SDL_GetTicks64() + static_cast<uint64_t>(seconds * 1000);
    // Tested before the clock, so even a zero timeout checks once.
    while (!condition()) {
        if (SDL_GetTicks64() > end) return false;
        SDL_Delay(1);
    }
    return true;
}

bool waitLoaded(const SoundSource* source, double seconds) {
    return waitFor([source] { return source->loadState.load(std::memory_order_acquire) == LoadFinished; }, seconds);
}
