#include "engine/audio/mixer.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/audio/channel_map.h"
#include "engine/audio/mixer_internal.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_internal.h"
#include "engine/audio/sound_source.h"
#include "engine/base/memory.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_state.h"

AudioDevice qnAudioDevice;

static bool supportedFormat(SDL_AudioFormat format) {
    switch (format) {
    case AUDIO_U8:
    case AUDIO_S8:
    case AUDIO_U16LSB:
    case AUDIO_S16LSB:
    case AUDIO_S32LSB:
    case AUDIO_F32LSB:
        return true;
    default:
        return false;
    }
}

void qnOpenAudio(bool enable, double bufferSeconds, uint8_t channels, int frequency, SDL_AudioFormat format) {
    qnCloseAudio();
    if (!enable) return;
    // The channel mapping knows 1, 2, 4 and 6 output channels only.
    if (channels != 1 && channels != 2 && channels != 4 && channels != 6) return;
    SDL_AudioSpec spec{};
    spec.freq = frequency;
    spec.format = supportedFormat(format) ? format : AUDIO_U8;
    spec.channels = channels;
    const double frames = frequency * bufferSeconds;
    spec.samples = static_cast<Uint16>(frames >= 65535 ? 65535 : frames > 0 ? frames : 0);
    spec.callback = qnMixAudio;
    spec.userdata = nullptr;
    // SDL completes the kept spec (silence value, buffer size) while opening,
    // before the callback first runs.
    qnAudioDevice.spec = spec;
    if (SDL_OpenAudio(&qnAudioDevice.spec, nullptr) != 0) return;
    qnAudioDevice.audioOpen = true;
    SDL_PauseAudio(0);
}

void qnCloseAudio() {
    if (qnAudioDevice.audioOpen) SDL_CloseAudio();
    qnAudioDevice.audioOpen = false;
}

bool qnAudioOpen() { return qnAudioDevice.audioOpen; }

void qnFreeMixBuffer() {
    std::free(qnAudioDevice.mixBuffer);
    qnAudioDevice.mixBuffer = nullptr;
    qnAudioDevice.mixSize = 0;
}

void qnSetMixCallback(MixCallback callback) {
    SDL_LockAudio();
    qnAudioDevice.mixCallback = callback;
    SDL_UnlockAudio();
}

uint32_t qnBytesPerSample(SDL_AudioFormat format) {
    switch (format) {
    case AUDIO_U16LSB:
    case AUDIO_S16LSB:
        return 2;
    case AUDIO_S32LSB:
    case AUDIO_F32LSB:
        return 4;
    default:
        return 1;
    }
}

// Clipped to [-1, 1]; NaN becomes 0 (an integer conversion of it is undefined).
static inline float clipUnit(float x) {
    if (x > 1.0f) return 1.0f;
    if (x >= -1.0f) return x;
    return x < -1.0f ? -1.0f : 0.0f;
}

template <typename T>
static inline void store(uint8_t* out, uint64_t i, T v) {
    std::memcpy(out + i * sizeof(T), &v, sizeof(T));  // little-endian formats on a little-endian host
}

void qnConvertMix(const float* mix, uint64_t count, SDL_AudioFormat format, uint8_t* out) {
    switch (format) {
    case AUDIO_S8:
        for (uint64_t i = 0; i < count; i++) store(out, i, static_cast<int8_t>(clipUnit(mix[i]) * 127));
        break;
    case AUDIO_U16LSB:
        for (uint64_t i = 0; i < count; i++)
            store(out, i, static_cast<uint16_t>((1 + clipUnit(mix[i])) * 32767));
        break;
    case AUDIO_S16LSB:
        for (uint64_t i = 0; i < count; i++) store(out, i, static_cast<int16_t>(clipUnit(mix[i]) * 32767));
        break;
    case AUDIO_S32LSB:
        for (uint64_t i = 0; i < count; i++) {
            const double v = clipUnit(mix[i]) * 2147483648.0;
            store(out, i, static_cast<int32_t>(v >= 2147483647.0 ? 2147483647.0 : v));
        }
        break;
    case AUDIO_F32LSB:
        for (uint64_t i = 0; i < count; i++) store(out, i, mix[i]);
        break;
    default:  // AUDIO_U8
        for (uint64_t i = 0; i < count; i++) store(out, i, static_cast<uint8_t>((1 + clipUnit(mix[i])) * 127));
        break;
    }
}

// One Sound over the whole buffer, SC source channels (read `stride` apart)
// into OC output channels.
template <int SC, int OC>
static void mixSound(Sound* sound, const float* samples, uint32_t stride, uint64_t frames, bool finished,
                     float step, float* out, uint32_t outFrames) {
    uint64_t position = sound->position;
    float fraction = sound->fraction;
    const float gain = sound->volume;
    const bool wraps = finished && sound->looping && frames != 0;
    for (uint32_t k = 0; k < outFrames; k++) {
        if (position >= frames) {
            if (!wraps) break;  // silent for the rest of this buffer
            position %= frames;
        }
        qnAddFrame<SC, OC>(out + static_cast<size_t>(k) * OC, samples + position * stride, gain);
        fraction += step;
        const int32_t whole = static_cast<int32_t>(fraction);
        fraction -= static_cast<float>(whole);
        position += static_cast<uint32_t>(whole);
    }
    sound->position = position;
    sound->fraction = fraction;
}

using MixFn = void (*)(Sound*, const float*, uint32_t, uint64_t, bool, float, float*, uint32_t);

template <int OC>
static MixFn mixFnFor(uint8_t sourceChannels) {
    switch (sourceChannels) {
    case 2: return mixSound<2, OC>;
    case 4: return mixSound<4, OC>;
    case 6: return mixSound<6, OC>;
    default: return mixSound<1, OC>;  // other counts play their first channel
    }
}

static MixFn mixFnFor(uint8_t sourceChannels, uint8_t outChannels) {
    switch (outChannels) {
    case 2: return mixFnFor<2>(sourceChannels);
    case 4: return mixFnFor<4>(sourceChannels);
    case 6: return mixFnFor<6>(sourceChannels);
    default: return mixFnFor<1>(sourceChannels);
    }
}

static void mixInto(Sound* sound, float* mix, uint32_t frames, uint8_t channels, int frequency) {
    if (!sound->playing) return;
    const SoundSource* source = sound->source;
    if (!source) {
        sound->playing = false;
        return;
    }
    const uint8_t state = source->loadState.load(std::memory_order_acquire);
    if (state == QN_LOAD_QUEUED || !source->samples) return;
    const bool finished = state == QN_LOAD_FINISHED;
    const uint64_t available = source->frames.load(std::memory_order_acquire);
    const float step = qnSoundStep(static_cast<double>(source->rate) * sound->speed / frequency);
    const uint32_t stride = source->channels ? source->channels : 1;
    mixFnFor(source->channels, channels)(sound, source->samples, stride, available, finished, step, mix,
                                         frames);
    if (sound->position >= available && finished) qnSoundAtEnd(sound, available);
}

// The format's value for a mixed 0, in every sample of the stream.
static void fillSilence(uint8_t* stream, uint64_t count, SDL_AudioFormat format) {
    const float zero = 0;
    uint8_t silence[4];
    qnConvertMix(&zero, 1, format, silence);
    const uint32_t bytes = qnBytesPerSample(format);
    for (uint64_t i = 0; i < count; i++) std::memcpy(stream + i * bytes, silence, bytes);
}

void qnMixAudio(void*, uint8_t* stream, int length) {
    AudioDevice& device = qnAudioDevice;
    const SDL_AudioFormat format = device.spec.format;
    const uint8_t channels = device.spec.channels ? device.spec.channels : 1;
    const int frequency = device.spec.freq > 0 ? device.spec.freq : 1;
    const uint32_t frameBytes = qnBytesPerSample(format) * channels;
    const uint32_t frames = length > 0 ? static_cast<uint32_t>(length) / frameBytes : 0;
    const uint64_t n = static_cast<uint64_t>(frames) * channels;

    if (!qnFrameState.hasFocus.load(std::memory_order_relaxed) &&
        qnEngine.muteWhileAway.load(std::memory_order_relaxed)) {
        qnAdvanceSounds(static_cast<float>(static_cast<double>(frames) / frequency));
        fillSilence(stream, n, format);
        return;
    }

    if (device.mixSize != n) {
        device.mixBuffer = static_cast<float*>(qnRealloc(device.mixBuffer, n * sizeof(float)));
        device.mixSize = n;
    }
    float* mix = device.mixBuffer;
    std::memset(mix, 0, n * sizeof(float));
    for (uint64_t i = 0; i < qnSounds.count; i++)
        mixInto(qnListAt<Sound>(&qnSounds, i), mix, frames, channels, frequency);

    if (device.mixCallback) device.mixCallback(mix, static_cast<uint16_t>(frames), channels, 1.0 / frequency);

    // Master volume, then a limiter: the loudest value of a buffer never
    // exceeds the master volume.
    double volume = qnEngine.masterVolume.load(std::memory_order_relaxed);
    const float master = volume > 0 ? static_cast<float>(volume) : 0.0f;
    float peak = 0;
    for (uint64_t i = 0; i < n; i++) {
        mix[i] *= master;
        peak = std::fmax(peak, std::fabs(mix[i]));
    }
    if (peak > master) {
        const float scale = master / peak;
        for (uint64_t i = 0; i < n; i++) mix[i] *= scale;
    }
    qnConvertMix(mix, n, format, stream);
}
