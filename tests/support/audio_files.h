// Sound files made by the tests and benchmarks themselves: SWAG files
// written byte by byte, and Ogg Vorbis files encoded with libvorbisenc
// (encodeOgg, the sound generator's own writer).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/sound/ogg_writer.h"

struct SoundSource;

// A SWAG file's bytes: the header (magic, frame count, rate, stereo flag)
// followed by the stored samples as given (they need not match the count).
std::string swagBytes(uint32_t frames, uint32_t rate, uint8_t stereoFlag, const std::vector<uint16_t>& samples,
                      uint16_t magic = 420);
// The stored value whose decoded sample is closest to x (x in [-1, 1)).
uint16_t swagSample(double x);

// A sine of `hz` at amplitude `amp`, `frames` long, at `rate`.
std::vector<float> sine(double hz, double amp, long rate, size_t frames);

// Waits (up to `seconds`, looking every millisecond) until the condition
// holds; false when it never did.
bool waitFor(const std::function<bool()>& condition, double seconds = 60);
// Waits (up to `seconds`) until the source's loader has finished.
bool waitLoaded(const SoundSource* source, double seconds = 60);
