/*
 * Builds sounds as plain sample vectors: sources make noise, pulses or decaying sines, filters and
 * resonators shape them, and mixing adds them into a longer signal. Filters work sample by sample
 * and carry their state from one call to the next, so each independent signal needs its own copy.
 * Finishing comes last, since it sets the edges and the peak of the whole signal.
 */
#include "tools/sound/synth.h"

#include <algorithm>
#include <cmath>

static constexpr double Pi = 3.14159265358979323846;

int framesIn(double seconds) { return static_cast<int>(std::lround(seconds * SampleRate)); }

Signal silence(double seconds) { return Signal(static_cast<size_t>(framesIn(seconds)), 0.0f); }

double noteHz(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

double gainToDb(double gain) { return 20.0 * std::log10(gain); }

float Noise::next() {
    // Xorshift maps zero to zero, so a zero state would give -1 for ever; noiseBurst swaps a zero
    // seed for 1 for this reason.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits, so the float holds them exactly.
    return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

Signal noiseBurst(uint32_t seed, double seconds, double decaySeconds) {
    Noise noise{seed ? seed : 1u};
    Signal out = silence(seconds);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = noise.next() * static_cast<float>(std::exp(-static_cast<double>(i) / SampleRate / decaySeconds));
    return out;
}

// Sampling at the middle of each frame keeps the pulse symmetric with no zero samples: 4 frames
// take the sine at 1/8, 3/8, 5/8 and 7/8 of pi, and a single frame gets exactly 1.
Signal impactPulse(double seconds) {
    Signal out = silence(seconds);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = static_cast<float>(std::sin(Pi * (static_cast<double>(i) + 0.5) / static_cast<double>(out.size())));
    return out;
}

float Biquad::process(float x) {
    // The feedback uses the double y, not the rounded float that is returned, so rounding does not
    // build up in filters that ring for long.
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return static_cast<float>(y);
}

// The cookbook's low- and high-pass share everything but the numerator.
static Biquad passFilter(double hz, double q, bool high) {
    const double w = 2 * Pi * hz / SampleRate, cosw = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    Biquad f;
    // At 0 Hz the low-pass has gain 1, while the high-pass numerator sums to 0 and blocks a
    // constant offset.
    f.b1 = (high ? -(1 + cosw) : 1 - cosw) / a0;
    f.b0 = f.b2 = (high ? 1 + cosw : 1 - cosw) / 2 / a0;
    f.a1 = -2 * cosw / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

Biquad lowPass(double hz, double q) { return passFilter(hz, q, false); }

Biquad highPass(double hz, double q) { return passFilter(hz, q, true); }

Biquad resonator(double hz, double decaySeconds) {
    // Poles at radius r and angle w: the impulse response is
    // b0 r^n sin((n + 1) w) / sin(w), and r^n reaches -60 dB after decaySeconds.
    const double w = 2 * Pi * hz / SampleRate;
    const double r = std::pow(0.001, 1.0 / (decaySeconds * SampleRate));
    Biquad f;
    f.b0 = std::sin(w);
    f.b1 = f.b2 = 0;
    f.a1 = -2 * r * std::cos(w);
    f.a2 = r * r;
    return f;
}

void filterSignal(Signal& signal, Biquad filter) {
    for (float& s : signal) s = filter.process(s);
}

Signal strike(const Signal& excitation, const std::vector<Mode>& modes, double seconds) {
    Signal out = silence(seconds);
    for (const Mode& mode : modes) {
        Biquad ring = resonator(mode.hz, mode.decaySeconds);
        // The loop runs over the output, feeding zeros once the excitation ends, so the mode rings
        // on. Excitation beyond the output length is ignored.
        for (size_t i = 0; i < out.size(); i++) {
            const float in = i < excitation.size() ? excitation[i] : 0.0f;
            out[i] += static_cast<float>(mode.gain) * ring.process(in);
        }
    }
    return out;
}

Signal partial(double hz, double amplitude, double attackSeconds, double decaySeconds, double seconds) {
    Signal out = silence(seconds);
    // At least one frame of attack, so a zero attack time does not divide by zero below.
    const double attackFrames = std::max(1.0, attackSeconds * SampleRate);
    // About -6.908 over the decay time: for 0.5 s that is 22050 frames, after which the level is
    // 0.001. The fall starts at frame 0, so it already acts during the attack.
    const double fall = std::log(0.001) / (decaySeconds * SampleRate);  // per frame, natural log
    for (size_t i = 0; i < out.size(); i++) {
        const double n = static_cast<double>(i);
        const double rise = n < attackFrames ? 0.5 - 0.5 * std::cos(Pi * n / attackFrames) : 1.0;
        const double level = amplitude * rise * std::exp(fall * n);
        out[i] = static_cast<float>(level * std::sin(2 * Pi * hz * n / SampleRate));
    }
    return out;
}

void mixInto(Signal& into, const Signal& sound, double atSeconds, double gain) {
    const size_t start = static_cast<size_t>(framesIn(atSeconds));
    for (size_t i = 0; i < sound.size() && start + i < into.size(); i++)
        into[start + i] += static_cast<float>(gain) * sound[i];
}

void fadeEdges(Signal& signal, double inSeconds, double outSeconds) {
    const size_t n = signal.size();
    // Clamped to the signal, so a long fade cannot index outside it. On a short signal the two
    // fades may overlap, and their gains then multiply.
    const size_t in = std::min(n, static_cast<size_t>(framesIn(inSeconds)));
    const size_t out = std::min(n, static_cast<size_t>(framesIn(outSeconds)));
    // Sample i of a fade of length m gets 0.5 - 0.5 cos(pi i / m): exactly 0
    // on the first and on the last sample of the signal.
    for (size_t i = 0; i < in; i++) signal[i] *= static_cast<float>(0.5 - 0.5 * std::cos(Pi * i / in));
    for (size_t i = 0; i < out; i++) signal[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(Pi * i / out));
}

void removeDc(Signal& signal) {
    // The filter starts from rest and its response is cut off at the end, so a small mean can
    // remain, which the subtraction below takes out.
    filterSignal(signal, highPass(20.0));
    if (signal.empty()) return;
    double sum = 0;
    for (float s : signal) sum += s;
    const float mean = static_cast<float>(sum / static_cast<double>(signal.size()));
    for (float& s : signal) s -= mean;
}

float peakOf(const Signal& signal) {
    float peak = 0;
    for (float s : signal) peak = std::max(peak, std::fabs(s));
    return peak;
}

void normalisePeak(Signal& signal, double peakDb) {
    const float peak = peakOf(signal);
    // Silence has no peak to scale and stays as it is. Otherwise a peak of 0.25 with a target of
    // -6 dB gives a gain of about 0.501 / 0.25 = 2.
    if (peak <= 0) return;
    const float gain = static_cast<float>(dbToGain(peakDb) / peak);
    for (float& s : signal) s *= gain;
}

// The order matters: removing the mean shifts every sample and would lift faded edges off zero,
// and both steps change the peak, so scaling comes last. Scaling leaves zero edges at zero.
void finishSound(Signal& signal, double fadeInSeconds, double fadeOutSeconds, double peakDb) {
    removeDc(signal);
    fadeEdges(signal, fadeInSeconds, fadeOutSeconds);
    normalisePeak(signal, peakDb);
}
