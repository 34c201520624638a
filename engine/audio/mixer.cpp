/*
 * Opens SDL's audio output and fills each buffer it asks for. qnOpenAudio leaves the layout in
 * qnAudioDevice.spec, and from then on SDL calls qnMixAudio on its own thread, which reads that
 * spec, sums the Sounds into a float buffer, lets the mix callback change it, scales it and has
 * qnConvertMix write the bytes. The main thread and the audio thread share qnAudioDevice, so the
 * mix callback is swapped under SDL's lock and the mix buffer may be freed only once the device is
 * closed.
 */
#include "engine/audio/mixer.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "engine/audio/mix_sound_internal.h"
#include "engine/audio/mixer_internal.h"
#include "engine/audio/sound.h"
#include "engine/base/diagnostic.h"
#include "engine/base/memory.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_state.h"

constinit AudioDevice qnAudioDevice;

// Keep this list in step with qnBytesPerSample and qnConvertMix: their default cases treat a
// format they do not name as one unsigned byte per sample.
static bool supportedFormat(SDL_AudioFormat format) {
    switch (format) {
    case AUDIO_U8:
    case AUDIO_S8:
    case AUDIO_U16LSB:
    case AUDIO_S16LSB:
    case AUDIO_S32LSB:
    case AUDIO_F32LSB: return true;
    default: return false;
    }
}

void qnOpenAudio(bool enable, double bufferSeconds, uint8_t channels, int frequency, SDL_AudioFormat format) {
    // SDL_OpenAudio refuses to open a second time while its device is open; closing first also
    // means that every early return below leaves no old device playing.
    qnCloseAudio();
    if (!enable) return;
    // The channel mapping knows 1, 2, 4 and 6 output channels only.
    if (channels != 1 && channels != 2 && channels != 4 && channels != 6) {
        qnDiagnostic(DiagnosticTrace, "qnOpenAudio: %u channels cannot be mixed", static_cast<unsigned>(channels));
        return;
    }
    SDL_AudioSpec spec{};
    spec.freq = frequency;
    spec.format = supportedFormat(format) ? format : AUDIO_U8;
    spec.channels = channels;
    const double frames = frequency * bufferSeconds;
    // SDL's field has 16 bits. 48000 Hz for 0.02 s asks for 960 frames, 2 s would be 96000 and is
    // held at 65535, and a negative or NaN product becomes 0.
    spec.samples = static_cast<Uint16>(frames >= 65535 ? 65535 : frames > 0 ? frames : 0);
    spec.callback = qnMixAudio;
    spec.userdata = nullptr;
    // SDL completes the kept spec (silence value, buffer size) while opening,
    // before the callback first runs.
    qnAudioDevice.spec = spec;
    if (SDL_OpenAudio(&qnAudioDevice.spec, nullptr) != 0) {
        qnDiagnostic(DiagnosticTrace, "qnOpenAudio: the device refused %d Hz, %u channels: %s", frequency,
                     static_cast<unsigned>(channels), SDL_GetError());
        return;
    }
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
    // A size of 0 makes the next buffer that has any frames allocate again.
    qnAudioDevice.mixSize = 0;
}

void qnSetMixCallback(MixCallback callback) {
    // The lock keeps qnMixAudio from running during the swap, so after the return the previous
    // callback is neither running nor called again.
    SDL_LockAudio();
    qnAudioDevice.mixCallback = callback;
    SDL_UnlockAudio();
}

uint32_t qnBytesPerSample(SDL_AudioFormat format) {
    switch (format) {
    case AUDIO_U16LSB:
    case AUDIO_S16LSB: return 2;
    case AUDIO_S32LSB:
    case AUDIO_F32LSB: return 4;
    default: return 1;
    }
}

// Multiplies every value by `factor` and returns the largest absolute value
// (undefined values are passed over).
static float scaleAndPeak(float* mix, uint64_t n, float factor) {
    float peak = 0;
    uint64_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 f = _mm_set1_ps(factor);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 peaks = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_mul_ps(_mm_loadu_ps(mix + i), f);
        _mm_storeu_ps(mix + i, v);
        peaks = _mm_max_ps(_mm_and_ps(v, magnitude), peaks);  // a NaN lane keeps the old peak
    }
    float lanes[4];
    _mm_storeu_ps(lanes, peaks);
    for (float lane : lanes) peak = lane > peak ? lane : peak;
#endif
    // Takes the last values that do not fill a group of four, or all of them without SSE2. A NaN
    // fails the comparison and leaves the peak alone.
    for (; i < n; i++) {
        mix[i] *= factor;
        const float a = std::fabs(mix[i]);
        peak = a > peak ? a : peak;
    }
    return peak;
}

// Clipped to [-1, 1]; NaN becomes 0 (an integer conversion of it is undefined).
static inline float clipUnit(float x) {
    // NaN fails all three comparisons and so reaches the final 0.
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
        // Unsigned formats are centred: -1 gives 0, 0 gives 32767 and 1 gives 65534.
        for (uint64_t i = 0; i < count; i++) store(out, i, static_cast<uint16_t>((1 + clipUnit(mix[i])) * 32767));
        break;
    case AUDIO_S16LSB: {
        uint64_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
        // The same clip and truncation, four values at a time.
        const __m128 one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f), scale = _mm_set1_ps(32767.0f);
        for (; i + 8 <= count; i += 8) {
            __m128 a = _mm_loadu_ps(mix + i), b = _mm_loadu_ps(mix + i + 4);
            // The mask has to come before the clip: _mm_max_ps returns its second operand for a
            // NaN, which would then be stored as -32767.
            a = _mm_and_ps(a, _mm_cmpord_ps(a, a));  // NaN becomes 0
            b = _mm_and_ps(b, _mm_cmpord_ps(b, b));
            a = _mm_mul_ps(_mm_min_ps(_mm_max_ps(a, minusOne), one), scale);
            b = _mm_mul_ps(_mm_min_ps(_mm_max_ps(b, minusOne), one), scale);
            const __m128i packed = _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), packed);
        }
#endif
        for (; i < count; i++) store(out, i, static_cast<int16_t>(clipUnit(mix[i]) * 32767));
        break;
    }
    case AUDIO_S32LSB:
        for (uint64_t i = 0; i < count; i++) {
            // Computed in double because a float cannot hold 2147483647. An input of 1 gives
            // 2147483648, one too many for the type, and is capped; -1 gives exactly the smallest
            // value and fits.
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

// The format's value for a mixed 0, in every sample of the stream.
static void fillSilence(uint8_t* stream, uint64_t count, SDL_AudioFormat format) {
    // Silence is not zero bytes in the unsigned formats (127 in AUDIO_U8), so a real 0 is
    // converted once and its bytes are repeated. Four bytes hold the widest sample.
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
    // Stereo AUDIO_S16LSB has 4 bytes per frame, so a length of 4096 is 1024 frames and n is 2048.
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
    // qnMixSound adds to what is there, so without this the previous buffer would be heard again.
    std::memset(mix, 0, n * sizeof(float));
    for (uint64_t i = 0; i < qnSounds.count; i++)
        qnMixSound(qnListAt<Sound>(&qnSounds, i), mix, frames, channels, frequency);

    // Called before the volume and the limiter, so whatever it adds is held to the master volume
    // too.
    if (device.mixCallback) device.mixCallback(mix, static_cast<uint16_t>(frames), channels, 1.0 / frequency);

    // Master volume, then a limiter: the loudest value of a buffer never
    // exceeds the master volume.
    const double volume = qnEngine.masterVolume.load(std::memory_order_relaxed);
    const float master = volume > 0 ? static_cast<float>(volume) : 0.0f;
    const float peak = scaleAndPeak(mix, n, master);
    // The peak is measured after scaling. With master 0.5 and a mix peaking at 1.6, the first pass
    // leaves 0.8 and the second multiplies by 0.625 to reach 0.5. Since master is at least 0, a
    // peak above it is never 0 and the division is defined.
    if (peak > master) scaleAndPeak(mix, n, master / peak);
    qnConvertMix(mix, n, format, stream);
}
