// Listening by numbers: measures of a mono signal that stand in for an ear.
#pragma once

#include <cstddef>
#include <vector>

// Largest absolute sample.
double peakLevel(const std::vector<float>& samples);
// Root mean square over all samples.
double rmsLevel(const std::vector<float>& samples);
// Mean of all samples: what DC offset the sound carries.
double meanLevel(const std::vector<float>& samples);
// Largest absolute sample among the `count` samples from `first` on (clipped
// to the signal).
double peakBetween(const std::vector<float>& samples, size_t first, size_t count);
// The amplitude-weighted mean frequency, in Hz, of the Hann-windowed
// spectrum of the first `frames` samples (zero-padded to a power of two).
double spectralCentroid(const std::vector<float>& samples, size_t frames, double rate);
// Sign changes a second over the whole signal.
double zeroCrossingRate(const std::vector<float>& samples, double rate);
double toDb(double level);
