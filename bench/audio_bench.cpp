// The mixer and the Ogg Vorbis loader as multiples of real time, each with a
// baseline measured in the same run:
//   - mixing N resampled Sounds into 44.1 kHz stereo S16 buffers, against
//     SDL's own mixing of N streams already at the device's rate and format
//     (SDL_MixAudioFormat: no resampling, no channel mapping, no limiter);
//   - decoding a 128 kbps stereo file through qnLoadOgg, against reading it
//     with libvorbisfile alone.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/audio/mixer_internal.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_source.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_state.h"
#include "tests/support/audio_files.h"

namespace {

constexpr int kDeviceRate = 44100;
constexpr uint32_t kBufferFrames = 512;  // 11.6 ms, a common device buffer

// Ten seconds of a 48 kHz stereo source: tones with some noise.
std::vector<float> music(uint32_t rate, double seconds) {
    const size_t frames = static_cast<size_t>(rate * seconds);
    std::vector<float> out(frames * 2);
    uint32_t seed = 7;
    for (size_t i = 0; i < frames; i++) {
        const double t = static_cast<double>(i) / rate;
        const double noise = static_cast<double>((seed = seed * 1664525u + 1013904223u) >> 8) / (1 << 24) - 0.5;
        out[2 * i] =
            static_cast<float>(0.3 * std::sin(2 * M_PI * 220 * t) + 0.1 * std::sin(2 * M_PI * 1375 * t) + 0.05 * noise);
        out[2 * i + 1] =
            static_cast<float>(0.3 * std::sin(2 * M_PI * 330 * t) + 0.1 * std::sin(2 * M_PI * 990 * t) + 0.05 * noise);
    }
    return out;
}

struct MixSetup {
    explicit MixSetup(int voices) : data(music(48000, 10)) {
        source.samples = data.data();
        source.frames.store(static_cast<uint32_t>(data.size() / 2));
        source.rate = 48000;
        source.loadState.store(LoadFinished);
        source.channels = 2;
        qnAudioDevice.spec.freq = kDeviceRate;
        qnAudioDevice.spec.format = AUDIO_S16LSB;
        qnAudioDevice.spec.channels = 2;
        qnEngine.masterVolume = 1.0;
        qnFrameState.hasFocus = true;
        // Speeds spread around 1 so that no two voices step alike: every
        // voice is resampled (48 kHz into 44.1 kHz, times its speed).
        for (int v = 0; v < voices; v++) {
            Sound* s = qnCreateSound(&source, false, true, true, 0.5 / voices, 0.9 + 0.2 * v / voices);
            s->position = static_cast<uint64_t>(v) * 7919;
        }
    }
    ~MixSetup() {
        qnFreeAllSounds();
        qnFreeMixBuffer();
    }
    std::vector<float> data;
    SoundSource source{};
};

void realTime(benchmark::State& state, double audioSecondsPerIteration) {
    state.counters["x_real_time"] = benchmark::Counter(
        audioSecondsPerIteration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MixSounds(benchmark::State& state) {
    MixSetup setup(static_cast<int>(state.range(0)));
    std::vector<uint8_t> out(kBufferFrames * 4);
    for (auto _ : state) {
        qnMixAudio(nullptr, out.data(), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    realTime(state, static_cast<double>(kBufferFrames) / kDeviceRate);
}
BENCHMARK(BM_MixSounds)->Arg(1)->Arg(8)->Arg(64);

// Baseline: SDL mixes N streams that are already 44.1 kHz stereo S16.
void BM_SdlMixAudioFormat(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const std::vector<float> data = music(44100, 1);
    std::vector<int16_t> stream(data.size());
    for (size_t i = 0; i < data.size(); i++) stream[i] = static_cast<int16_t>(data[i] * 32767);
    const size_t frames = stream.size() / 2;
    std::vector<uint8_t> out(kBufferFrames * 4);
    size_t position = 0;
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0);
        for (int v = 0; v < voices; v++) {
            const size_t start = (position + static_cast<size_t>(v) * 7919) % (frames - kBufferFrames);
            SDL_MixAudioFormat(out.data(), reinterpret_cast<const uint8_t*>(&stream[2 * start]), AUDIO_S16LSB,
                               kBufferFrames * 4, SDL_MIX_MAXVOLUME / 2);
        }
        position = (position + kBufferFrames) % (frames - kBufferFrames);
        benchmark::DoNotOptimize(out.data());
    }
    realTime(state, static_cast<double>(kBufferFrames) / kDeviceRate);
}
BENCHMARK(BM_SdlMixAudioFormat)->Arg(1)->Arg(8)->Arg(64);

// ---- Ogg Vorbis decoding -----------------------------------------------------

constexpr double kOggSeconds = 20;

std::string oggPath;  // made by the first benchmark that needs it, removed at exit

const std::string& oggFile() {
    if (oggPath.empty()) {
        char name[] = "/tmp/bench_audio-XXXXXX";
        const int fd = mkstemp(name);
        close(fd);
        std::remove(name);
        oggPath = std::string(name) + ".ogg";
        encodeOgg(oggPath, 2, 44100, music(44100, kOggSeconds), 0, 128000);
    }
    return oggPath;
}

void BM_LoadOgg(benchmark::State& state) {
    const std::string& path = oggFile();
    for (auto _ : state) {
        SoundSource* s = qnLoadOgg(path.c_str());
        // Polled gently, so that the waiting thread leaves the loader its core.
        while (s->loadState.load(std::memory_order_acquire) != LoadFinished) SDL_Delay(1);
        if (s->frames.load() != static_cast<uint32_t>(44100 * kOggSeconds)) state.SkipWithError("short decode");
        qnFreeSoundSource(s);
    }
    realTime(state, kOggSeconds);
}
BENCHMARK(BM_LoadOgg)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: libvorbisfile alone, decoding into nothing.
void BM_VorbisfileAlone(benchmark::State& state) {
    const std::string& path = oggFile();
    for (auto _ : state) {
        OggVorbis_File f;
        ov_fopen(path.c_str(), &f);
        long total = 0;
        for (;;) {
            float** pcm;
            int section;
            const long n = ov_read_float(&f, &pcm, 0x4000, &section);
            if (n == 0) break;
            if (n > 0) {
                benchmark::DoNotOptimize(pcm[0][0]);
                total += n;
            }
        }
        ov_clear(&f);
        benchmark::DoNotOptimize(total);
    }
    realTime(state, kOggSeconds);
}
BENCHMARK(BM_VorbisfileAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!oggPath.empty()) std::remove(oggPath.c_str());
    return 0;
}
