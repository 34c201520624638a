// A tiny synthesis toolkit for the game's sounds: mono signals at one rate,
// seeded noise, biquad filters and two-pole resonators for modal synthesis,
// decaying sine partials for tuned notes, mixing, edge fades, DC removal and
// a gain stage that scales a whole signal to a set peak. There is no limiter:
// nothing is squashed, so the shape made is the shape heard.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int SampleRate = 44100;

using Signal = std::vector<float>;

// Frames in `seconds` of sound, to the nearest frame.
int framesIn(double seconds);
Signal silence(double seconds);

// Frequency of a note by its MIDI number (69 is A4, 440 Hz).
double noteHz(double midiNote);
double dbToGain(double db);
double gainToDb(double gain);

// White noise in [-1, 1) from an integer xorshift generator: the same seed
// gives the same samples with any compiler and library.
struct Noise {
    uint32_t state = 0x9E3779B9u;  // the generator's state; never zero
    float next();
};

// `seconds` of seeded white noise under an envelope e^(-t / decaySeconds).
Signal noiseBurst(uint32_t seed, double seconds, double decaySeconds);
// One half period of a sine, `seconds` wide, at height 1: the force of a
// short impact. The narrower the pulse, the more it reaches the high modes.
Signal impactPulse(double seconds);

// A second-order filter section with its own state (coefficients after the
// audio EQ cookbook, normalised so that a0 is 1).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0;  // feed-forward coefficients
    double a1 = 0, a2 = 0;          // feedback coefficients
    double x1 = 0, x2 = 0;          // the last two inputs
    double y1 = 0, y2 = 0;          // the last two outputs
    float process(float x);
};
Biquad lowPass(double hz, double q = 0.7071);
Biquad highPass(double hz, double q = 0.7071);
// A two-pole resonator ringing at `hz`: its response to a unit impulse is a
// sine of amplitude 1 that falls by 60 dB in `decaySeconds`.
Biquad resonator(double hz, double decaySeconds);
// Runs the signal through a fresh copy of the filter, in place.
void filterSignal(Signal& signal, Biquad filter);

// One mode of a struck body.
struct Mode {
    double hz = 0;            // where it rings
    double gain = 0;          // its level against the other modes
    double decaySeconds = 0;  // time to fall by 60 dB
};
// Modal synthesis: the sum of the modes rung by `excitation`, `seconds` long.
Signal strike(const Signal& excitation, const std::vector<Mode>& modes, double seconds);

// A sine partial `seconds` long: rises over `attackSeconds` (a raised
// cosine, so the onset has no corner) and then falls by 60 dB every
// `decaySeconds`.
Signal partial(double hz, double amplitude, double attackSeconds, double decaySeconds, double seconds);

// Adds `sound` times `gain` into `into` from `atSeconds` on; whatever would
// run past the end of `into` is dropped.
void mixInto(Signal& into, const Signal& sound, double atSeconds, double gain = 1);

// Raised-cosine fades over the first `inSeconds` and the last `outSeconds`,
// so that playback starts and stops without a click.
void fadeEdges(Signal& signal, double inSeconds, double outSeconds);
// Takes out anything below hearing (a 20 Hz high-pass) and what mean is left.
void removeDc(Signal& signal);
float peakOf(const Signal& signal);
// Scales the whole signal so that its peak sits at `peakDb` dBFS.
void normalisePeak(Signal& signal, double peakDb);
// The last steps of every sound: no DC, soft edges, the set peak.
void finishSound(Signal& signal, double fadeInSeconds, double fadeOutSeconds, double peakDb);
