// The tuned sounds: short figures played on three voices made of decaying
// sine partials (a mallet on a wooden bar, a warm bell, a soft round tone).
#include "tools/sound/sounds.h"

#include <functional>

namespace {

struct Partial {
    double ratio;         // frequency against the note's
    double amplitude;     // level against the fundamental
    double decaySeconds;  // time to fall by 60 dB
};

// Partials above this would alias or only hiss; they are left out.
constexpr double HighestHz = 16000;

Signal voice(double hz, double attackSeconds, const std::vector<Partial>& partials, double seconds) {
    Signal out = silence(seconds);
    for (const Partial& p : partials)
        if (hz * p.ratio < HighestHz)
            mixInto(out, partial(hz * p.ratio, p.amplitude, attackSeconds, p.decaySeconds, seconds), 0);
    return out;
}

// A mallet on a tuned bar: the bar's overtones at 4 and 10 times the note,
// short-lived; `bright` (0 to 1) is how hard the mallet is.
Signal mallet(double midiNote, double bright, double seconds) {
    const double hz = noteHz(midiNote);
    Signal out = voice(
        hz, 0.002, {{1.0, 1.0, 0.9}, {3.99, 0.25 + 0.35 * bright, 0.28}, {9.9, 0.05 + 0.15 * bright, 0.09}}, seconds);
    // The mallet's felt on the bar: a faint, quick thump.
    Signal thump = noiseBurst(0xba5eu, 0.01, 0.0015);
    filterSignal(thump, lowPass(1500 + 2500 * bright));
    mixInto(out, thump, 0, 0.08);
    return out;
}

// A small bell: near-harmonic partials ringing long, the fundamental doubled
// by a slightly detuned twin so that it shimmers slowly.
Signal bell(double midiNote, double seconds) {
    return voice(noteHz(midiNote), 0.004,
                 {{1.0, 1.0, 1.4}, {1.0017, 0.35, 1.2}, {2.0, 0.35, 0.8}, {3.0, 0.15, 0.45}, {4.17, 0.07, 0.25}},
                 seconds);
}

// A soft, round tone with a slow onset and few overtones.
Signal softTone(double midiNote, double decaySeconds, double seconds) {
    return voice(noteHz(midiNote), 0.012,
                 {{1.0, 1.0, decaySeconds}, {2.0, 0.22, decaySeconds * 0.5}, {3.0, 0.06, decaySeconds * 0.3}}, seconds);
}

struct Note {
    double midi;  // MIDI note number
    double at;    // start, seconds from the sound's start
    double gain;  // level against the other notes
};

// Plays a note `seconds` long.
using Voice = std::function<Signal(double midiNote, double seconds)>;

// The notes on one voice, each ringing on to the end of the sound.
Signal figure(double seconds, const std::vector<Note>& notes, const Voice& play) {
    Signal out = silence(seconds);
    for (const Note& n : notes) mixInto(out, play(n.midi, seconds - n.at), n.at, n.gain);
    return out;
}

}  // namespace

Signal winJingle() {
    Signal out = figure(1.1, {{72, 0.00, 0.8}, {76, 0.08, 0.85}, {79, 0.16, 0.9}, {84, 0.24, 1.0}},
                        [](double note, double seconds) { return mallet(note, 0.9, seconds); });
    // A high bell on the last note lights it up.
    mixInto(out, bell(91, 1.1 - 0.24), 0.24, 0.25);
    finishSound(out, 0.001, 0.25, -3);
    return out;
}

Signal lossJingle() {
    // The last note rings longer: the figure comes to rest.
    Signal out = figure(1.3, {{67, 0.00, 1.0}, {63, 0.22, 0.95}, {60, 0.44, 0.9}},
                        [](double note, double seconds) { return softTone(note, note == 60 ? 1.1 : 0.7, seconds); });
    filterSignal(out, lowPass(2500));
    finishSound(out, 0.002, 0.3, -5);
    return out;
}

Signal drawJingle() {
    Signal out = figure(0.9, {{72, 0.00, 1.0}, {67, 0.15, 0.9}, {72, 0.30, 0.9}},
                        [](double note, double seconds) { return mallet(note, 0.45, seconds); });
    finishSound(out, 0.001, 0.25, -4);
    return out;
}

Signal matchStartJingle() {
    Signal out = figure(0.8, {{74, 0.00, 0.75}, {74, 0.13, 0.75}, {81, 0.26, 1.0}},
                        [](double note, double seconds) { return mallet(note, 0.7, seconds); });
    finishSound(out, 0.001, 0.25, -4);
    return out;
}

Signal inviteChime() {
    Signal out = figure(1.0, {{88, 0.00, 1.0}, {84, 0.22, 1.0}}, bell);
    filterSignal(out, lowPass(7000));
    finishSound(out, 0.002, 0.3, -4);
    return out;
}
