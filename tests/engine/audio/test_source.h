// A SoundSource record made directly by a test, outside the registry, with
// samples it owns: the mixer and the sound tests set the exact data and
// load state they need.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/audio/sound_source.h"

struct TestSource {
    TestSource(uint32_t rate, uint8_t channels, std::vector<float> samples) : data(std::move(samples)) {
        if (data.empty()) data.reserve(1);  // an empty array, not a failed load
        source.samples = data.data();
        source.listIndex = -1;
        source.slot = -1;
        source.frames.store(static_cast<uint32_t>(data.size() / channels));
        source.rate = rate;
        source.loadState.store(LoadFinished);
        source.channels = channels;
    }
    TestSource(const TestSource&) = delete;
    std::vector<float> data;
    SoundSource source{};
};
