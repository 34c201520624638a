#include "engine/audio/mix_sound_internal.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "engine/audio/channel_map_internal.h"
#include "engine/audio/sound_internal.h"
#include "engine/audio/sound_source.h"

// Within a buffer the play position advances in 32.32 fixed point: the whole
// frames in the high half, the fraction in the low half. Adding the step is
// then exact and never waits on a rounding, so each output frame costs a
// shift and an add; the Sound's float fraction is converted on the way in
// and out. Steps are capped at 2^15 source frames per output frame, so that
// a run of 2^16 frames cannot overflow.
static constexpr double FixedOne = 4294967296.0;  // 2^32
static constexpr double MaxMixStep = 32768.0;
static constexpr uint32_t MaxRun = 65536;

// n output frames from consecutive steps through `base`, all known to lie
// within the source: no end checks.
template <int SC, int OC>
static void mixRun(const float* base, uint32_t stride, uint64_t fraction, uint64_t step, float gain, float* out,
                   uint32_t n) {
    const uint32_t s = SC == 1 ? stride : SC;  // other channel counts play their first channel
    for (uint32_t k = 0; k < n; k++, fraction += step)
        qnAddFrame<SC, OC>(out + static_cast<size_t>(k) * OC, base + (fraction >> 32) * s, gain);
}

#if defined(__SSE2__) || defined(_M_X64)
// The two commonest layouts, into stereo, two output frames at a time: one
// packed multiply-add instead of four scalar ones. Each lane computes
// exactly what the scalar mapping does (a multiply, then an add).
template <>
void mixRun<2, 2>(const float* base, uint32_t, uint64_t fraction, uint64_t step, float gain, float* out, uint32_t n) {
    const __m128 g = _mm_set1_ps(gain);
    uint32_t k = 0;
    for (; k + 2 <= n; k += 2) {
        const float* a = base + (fraction >> 32) * 2;
        fraction += step;
        const float* b = base + (fraction >> 32) * 2;
        fraction += step;
        // Sixty-odd voices read sixty-odd streams: more than the hardware
        // prefetcher follows. Asking for the data two kilobytes ahead costs
        // one instruction and has it arrive in time.
        _mm_prefetch(reinterpret_cast<const char*>(a) + 2048, _MM_HINT_T0);
        __m128 s = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(a));
        s = _mm_loadh_pi(s, reinterpret_cast<const __m64*>(b));
        _mm_storeu_ps(out + 2 * k, _mm_add_ps(_mm_loadu_ps(out + 2 * k), _mm_mul_ps(s, g)));
    }
    if (k < n) qnAddFrame<2, 2>(out + 2 * k, base + (fraction >> 32) * 2, gain);
}

template <>
void mixRun<1, 2>(const float* base, uint32_t stride, uint64_t fraction, uint64_t step, float gain, float* out,
                  uint32_t n) {
    const __m128 g = _mm_set1_ps(gain);
    uint32_t k = 0;
    for (; k + 2 <= n; k += 2) {
        const __m128 a = _mm_load_ss(base + (fraction >> 32) * stride);
        fraction += step;
        const __m128 b = _mm_load_ss(base + (fraction >> 32) * stride);
        fraction += step;
        const __m128 ab = _mm_unpacklo_ps(a, b);   // a b . .
        const __m128 s = _mm_unpacklo_ps(ab, ab);  // a a b b
        _mm_storeu_ps(out + 2 * k, _mm_add_ps(_mm_loadu_ps(out + 2 * k), _mm_mul_ps(s, g)));
    }
    if (k < n) qnAddFrame<1, 2>(out + 2 * k, base + (fraction >> 32) * stride, gain);
}
#endif

// One Sound over the whole buffer, SC source channels (read `stride` apart)
// into OC output channels.
template <int SC, int OC>
static void mixSound(Sound* sound, const float* samples, uint32_t stride, uint64_t frames, bool finished, float step,
                     float* out, uint32_t outFrames) {
    uint64_t position = sound->position;
    const float f = sound->fraction;
    uint64_t fraction = f >= 0 && f < 1 ? static_cast<uint64_t>(static_cast<double>(f) * FixedOne) : 0;
    const uint64_t fixedStep = static_cast<uint64_t>(static_cast<double>(step) * FixedOne);
    const bool wraps = finished && sound->looping && frames != 0;
    for (uint32_t k = 0; k < outFrames;) {
        if (position >= frames) {
            if (!wraps) break;  // silent for the rest of this buffer
            position %= frames;
        }
        // As many frames as stay before the end of what is decoded.
        uint32_t n = std::min(outFrames - k, MaxRun);
        if (fixedStep != 0) {
            const uint64_t room = frames - position;  // below 2^32
            n = static_cast<uint32_t>(std::min<uint64_t>(n, ((room << 32) - fraction - 1) / fixedStep + 1));
        }
        mixRun<SC, OC>(samples + position * stride, stride, fraction, fixedStep, sound->volume,
                       out + static_cast<size_t>(k) * OC, n);
        const uint64_t moved = fraction + n * fixedStep;
        position += moved >> 32;
        fraction = moved & 0xFFFFFFFFu;
        k += n;
    }
    sound->position = position;
    // Kept to the 24 bits a float holds, truncated so that it stays below 1.
    sound->fraction = static_cast<float>(fraction >> 8) * (1.0f / 16777216.0f);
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

void qnMixSound(Sound* sound, float* mix, uint32_t frames, uint8_t channels, int frequency) {
    if (!sound->playing) return;
    const SoundSource* source = sound->source;
    if (!source) {
        sound->playing = false;
        return;
    }
    const LoadState state = source->loadState.load(std::memory_order_acquire);
    if (state == LoadQueued || !source->samples) return;
    const bool finished = state == LoadFinished;
    const uint64_t available = source->frames.load(std::memory_order_acquire);
    const float step = qnSoundStep(static_cast<double>(source->rate) * sound->speed / frequency, MaxMixStep);
    const uint32_t stride = source->channels ? source->channels : 1;
    mixFnFor(source->channels, channels)(sound, source->samples, stride, available, finished, step, mix, frames);
    if (sound->position >= available && finished) qnSoundAtEnd(sound, available);
}
