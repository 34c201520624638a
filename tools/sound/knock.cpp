// The percussive sounds: a coin knocking into place and a button's click,
// both made by modal synthesis (a short impact ringing a few damped modes).
#include "tools/sound/sounds.h"

#include <cmath>

Signal landingKnock(int row) {
    // How far up the board the coin lands, 0 at the bottom and 1 at the top.
    const double up = row / 5.0;
    const double seconds = 0.15;

    // A coin landing on a taller stack falls less far into a stiffer stack:
    // a shorter contact (reaching higher modes) and a little higher pitch,
    // half a semitone a row.
    Signal excitation = impactPulse(0.0011 - 0.0005 * up);
    Signal grain = noiseBurst(0x5eed1u, 0.006, 0.0008);
    filterSignal(grain, lowPass(2000 + 2500 * up));
    mixInto(excitation, grain, 0, 0.25);

    // A small wooden body: inharmonic modes, heavily damped, the higher
    // ones dying sooner. Brightness lifts the upper modes.
    const double f = 250 * std::pow(2.0, 0.5 * row / 12.0);
    const double bright = 0.55 + 0.7 * up;
    const std::vector<Mode> modes = {
        {f * 1.00, 1.00, 0.085},
        {f * 1.59, 0.70, 0.065},
        {f * 2.36, 0.50 * bright, 0.050},
        {f * 3.41, 0.40 * bright, 0.038},
        {f * 4.70, 0.30 * bright * bright, 0.028},
        {f * 6.53, 0.20 * bright * bright, 0.020},
    };
    Signal knock = strike(excitation, modes, seconds);
    normalisePeak(knock, 0);
    // The contact itself is heard too, not only the body it rings.
    Signal contact = noiseBurst(0x5eed2u, 0.004, 0.0006);
    filterSignal(contact, lowPass(2500 + 3500 * up));
    filterSignal(contact, highPass(500));
    normalisePeak(contact, 0);
    mixInto(knock, contact, 0, 0.2 + 0.15 * up);
    finishSound(knock, 0.0004, 0.05, -5);
    return knock;
}

Signal buttonClick() {
    Signal excitation = impactPulse(0.0004);
    const std::vector<Mode> modes = {
        {1150, 1.00, 0.022},
        {2450, 0.45, 0.014},
        {3900, 0.20, 0.008},
    };
    Signal click = strike(excitation, modes, 0.05);
    filterSignal(click, lowPass(6000));
    finishSound(click, 0.0004, 0.02, -15);
    return click;
}
