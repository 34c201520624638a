/*
 * Reduces a signal to single numbers: level and offset straight from the samples, brightness from
 * a spectrum. The centroid copies windowed samples into a complex buffer, sized to suit the
 * transform, which then overwrites that buffer in place. No state is kept between calls, and an
 * empty signal measures 0 throughout.
 */
#include "tests/tools/sound/analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

double peakLevel(const std::vector<float>& samples) { return peakBetween(samples, 0, samples.size()); }

double rmsLevel(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

double meanLevel(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += s;
    return samples.empty() ? 0 : sum / static_cast<double>(samples.size());
}

double peakBetween(const std::vector<float>& samples, size_t first, size_t count) {
    double peak = 0;
    // Comparing i - first, not i with first + count, cannot overflow on a huge count; a start past
    // the end gives 0.
    for (size_t i = first; i < samples.size() && i - first < count; i++)
        peak = std::max(peak, std::fabs(static_cast<double>(samples[i])));
    return peak;
}

// In-place iterative radix-2 FFT; the size must be a power of two.
static void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Reorders into bit-reversed positions, as the butterflies below expect: j counts with its
    // carry running downwards, for n = 8 through 4, 2, 6, 1, 5, 3, 7. Swapping only when i < j
    // keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; i++) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; k++, w *= step) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

double spectralCentroid(const std::vector<float>& samples, size_t frames, double rate) {
    frames = std::min(frames, samples.size());
    size_t n = 1;
    while (n < frames) n <<= 1;
    std::vector<std::complex<double>> spectrum(n);
    for (size_t i = 0; i < frames; i++) {
        const double window = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(frames));
        spectrum[i] = samples[i] * window;
    }
    fft(spectrum);
    double weighted = 0, total = 0;
    // Bin 0 is the offset, and the upper half mirrors the lower for real input. At 44100 Hz and n
    // = 2048, bin 10 counts as about 215 Hz.
    for (size_t k = 1; k < n / 2; k++) {
        const double magnitude = std::abs(spectrum[k]);
        weighted += magnitude * static_cast<double>(k) * rate / static_cast<double>(n);
        total += magnitude;
    }
    return total > 0 ? weighted / total : 0;
}

double zeroCrossingRate(const std::vector<float>& samples, double rate) {
    size_t crossings = 0;
    // Zero counts as positive, so -1, 0, 1 is one crossing.
    for (size_t i = 1; i < samples.size(); i++) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    return samples.size() < 2 ? 0 : static_cast<double>(crossings) * rate / static_cast<double>(samples.size() - 1);
}

// Silence has no logarithm; -999 keeps it below any real level in comparisons.
double toDb(double level) { return level > 0 ? 20 * std::log10(level) : -999; }
