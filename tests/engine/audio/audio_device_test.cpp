// The real device path: SDL's "disk" audio driver runs qnMixAudio on its
// audio thread and writes what it produces to a file, which the test reads
// back and compares with what the mixer must produce.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/audio/mixer_internal.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_source.h"
#include "engine/base/bulk.h"
#include "engine/base/diagnostic.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_state.h"
#include "tests/support/audio_files.h"
#include "tests/support/process.h"

namespace {

std::atomic<int> ends;
void countEnd(Sound*) { ends++; }

class DeviceTest : public testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir("quarn-audio");
        output = dir + "/output.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ends = 0;
        qnEngine.masterVolume = 1.0;
        qnEngine.muteWhileAway = true;
        qnFrameState.hasFocus = true;
    }
    void TearDown() override {
        qnCloseAudio();
        qnFreeMixBuffer();
        qnFreeAllSounds();
        qnFreeAllSoundSources();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        removeTree(dir);
    }
    std::string dir, output;
};

TEST_F(DeviceTest, ToneReachesTheDeviceAsTheMixerMustProduceIt) {
    // A quarter second of a 440 Hz tone at 44.1 kHz, starting away from 0 so
    // that its first frame can be told from the silence before it.
    constexpr uint32_t kRate = 44100, kFrames = kRate / 4;
    std::vector<uint16_t> stored(kFrames);
    for (uint32_t i = 0; i < kFrames; i++) stored[i] = swagSample(0.5 * std::cos(2 * M_PI * 440 * i / kRate));
    const std::string path = dir + "/tone.swag";
    ASSERT_TRUE(writeFile(path, swagBytes(kFrames, kRate, 0, stored)));
    SoundSource* source = qnLoadSwag(path.c_str());
    ASSERT_TRUE(waitLoaded(source));

    Sound* sound = qnCreateSound(source, false, true, false, 0.8, 1);
    sound->onEnd = countEnd;
    qnOpenAudio(true, 0.01, 2, kRate, AUDIO_S16LSB);
    ASSERT_TRUE(qnAudioOpen());
    EXPECT_EQ(qnAudioDevice.spec.samples, 441);  // 10 ms buffers
    ASSERT_TRUE(waitFor([] { return ends.load() > 0; }));
    // One more buffer after the end, then close: the file is complete.
    qnCloseAudio();
    EXPECT_FALSE(qnAudioOpen());
    EXPECT_EQ(ends.load(), 1);
    EXPECT_FALSE(sound->playing);

    const std::string raw = readFile(output);
    ASSERT_EQ(raw.size() % 4, 0u);
    std::vector<int16_t> out(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), raw.size());
    const size_t frames = out.size() / 2;
    // Whatever silence the device wrote before playback started, in whole buffers.
    size_t start = 0;
    while (start < frames && out[2 * start] == 0 && out[2 * start + 1] == 0) start++;
    ASSERT_LT(start, frames);
    EXPECT_EQ(start % 441, 0u);
    ASSERT_GE(frames - start, kFrames);
    for (uint32_t i = 0; i < kFrames; i++) {
        const float sample = stored[i] * (1.0f / 32768.0f) - 1.0f;
        const int16_t want = static_cast<int16_t>(sample * 0.8f * 32767);
        ASSERT_EQ(out[2 * (start + i)], want) << "frame " << i;
        ASSERT_EQ(out[2 * (start + i) + 1], want) << "frame " << i;
    }
    for (size_t i = 2 * (start + kFrames); i < out.size(); i++) ASSERT_EQ(out[i], 0) << "after the end, " << i;
}

std::vector<std::string> traces;
void hear(DiagnosticKind, const char* line) { traces.emplace_back(line); }

TEST_F(DeviceTest, OpeningWithAnUnusableLayoutOrDriverLeavesTheDeviceClosed) {
    traces.clear();
    const DiagnosticCallback before = qnSetDiagnosticCallback(hear);
    qnOpenAudio(true, 0.01, 3, 44100, AUDIO_S16LSB);  // three channels: no mapping for them
    EXPECT_FALSE(qnAudioOpen());
    EXPECT_EQ(traces, std::vector<std::string>{"qnOpenAudio: 3 channels cannot be mixed"});
    qnOpenAudio(true, 0.01, 2, 44100, AUDIO_S16LSB);
    EXPECT_TRUE(qnAudioOpen());
    qnOpenAudio(false, 0.01, 2, 44100, AUDIO_S16LSB);  // closes, opens nothing
    EXPECT_FALSE(qnAudioOpen());
    // Buffer sizes beyond 16 bits are capped, not wrapped.
    qnOpenAudio(true, 2.0, 1, 44100, AUDIO_U8);
    EXPECT_TRUE(qnAudioOpen());
    EXPECT_EQ(qnAudioDevice.spec.samples, 65535);
    // Reopening closes first.
    qnOpenAudio(true, 0.01, 6, 48000, AUDIO_F32LSB);
    EXPECT_TRUE(qnAudioOpen());
    EXPECT_EQ(qnAudioDevice.spec.channels, 6);
    qnCloseAudio();

    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    qnOpenAudio(true, 0.01, 2, 44100, AUDIO_S16LSB);  // fails, telling only a log callback
    EXPECT_FALSE(qnAudioOpen());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // The openings that worked said nothing.
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1].rfind("qnOpenAudio: the device refused 44100 Hz, 2 channels: ", 0), 0u) << traces[1];
    qnSetDiagnosticCallback(before);
}

// A looping Sound under the open device, changed by its owner under the
// audio lock while the mixer runs, and freed by the collection.
TEST_F(DeviceTest, OwnersChangeSoundsUnderTheAudioLockWhileTheMixerRuns) {
    const std::string path = dir + "/loop.swag";
    ASSERT_TRUE(writeFile(path, swagBytes(100, 8000, 1, std::vector<uint16_t>(200, 40000))));
    SoundSource* source = qnLoadSwag(path.c_str());
    Sound* sound = qnCreateSound(source, true, true, true, 0.5, 1);
    qnOpenAudio(true, 0.005, 2, 8000, AUDIO_S16LSB);
    ASSERT_TRUE(qnAudioOpen());
    ASSERT_TRUE(waitLoaded(source));
    ASSERT_TRUE(waitFor([&] {
        SDL_LockAudio();
        const uint64_t p = sound->position;
        SDL_UnlockAudio();
        return p > 0;
    }));
    SDL_LockAudio();
    sound->looping = false;
    sound->onEnd = countEnd;
    SDL_UnlockAudio();
    ASSERT_TRUE(waitFor([] { return ends.load() > 0; }));
    qnCollectSounds(nullptr);  // not playing and autoFree: collected
    EXPECT_EQ(qnSounds.count, 0u);
    qnCollectSoundSources(nullptr);
    EXPECT_EQ(qnSoundSources.count, 0u);
}

// onEnd runs on the audio thread and may create Sounds there, growing the
// registry while collection passes read it on the worker threads.
std::atomic<int> chained;
SoundSource* chainSource;
void playNext(Sound*) {
    if (chained.fetch_add(1) >= 300) return;
    Sound* next = qnCreateSound(chainSource, true, true, false, 0.1, 1);
    next->onEnd = playNext;
}

TEST_F(DeviceTest, CollectionPassesRunWhileTheMixerCreatesSounds) {
    const std::string path = dir + "/blip.swag";
    ASSERT_TRUE(writeFile(path, swagBytes(20, 8000, 0, std::vector<uint16_t>(20, 40000))));
    chainSource = qnLoadSwag(path.c_str());
    ASSERT_TRUE(waitLoaded(chainSource));
    chained = 0;
    qnStartWorkersWithCount(2);
    for (int i = 0; i < 4; i++) {
        Sound* first = qnCreateSound(chainSource, true, true, false, 0.1, 1);
        first->onEnd = playNext;
    }
    qnOpenAudio(true, 0.002, 2, 8000, AUDIO_S16LSB);
    ASSERT_TRUE(qnAudioOpen());
    ASSERT_TRUE(waitFor([] {
        qnCollectSoundSources(nullptr);
        return chained.load() > 300;
    }));
    qnCloseAudio();
    qnStopWorkers();
    EXPECT_EQ(qnSoundSources.count, 1u);  // played all along
    EXPECT_GT(qnSounds.count, 300u);
    qnAdvanceSounds(1.0f);     // the last ones end too
    qnCollectSounds(nullptr);  // and every Sound of the chains goes
    EXPECT_EQ(qnSounds.count, 0u);
}

}  // namespace
