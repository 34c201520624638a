// Play-position arithmetic shared by the frame-time advance and the mixer.
#pragma once
#include <cstdint>

#include "engine/audio/sound.h"

// Source frames per step as a 32-bit float. A negative or undefined speed
// makes no progress; steps are capped at maxStep (at most 2^30, so that the
// whole part of a position always fits the integer conversions).
inline float qnSoundStep(double framesPerStep, double maxStep = 1073741824.0) {
    if (!(framesPerStep > 0)) return 0;
    return static_cast<float>(framesPerStep < maxStep ? framesPerStep : maxStep);
}

// Adds step to the fraction and moves its whole part into the position.
inline void qnSoundStepOnce(Sound* sound, float step) {
    float fraction = sound->fraction + step;
    const int32_t whole = static_cast<int32_t>(fraction);
    sound->fraction = fraction - static_cast<float>(whole);
    sound->position += static_cast<uint32_t>(whole);
}

// What a Sound does at the end of a finished source of `frames` frames:
// wrap when looping, otherwise stop. A looping Sound on a source with no
// frames has nowhere to wrap to: it stays at the start, with nothing to play.
inline void qnSoundAtEnd(Sound* sound, uint64_t frames) {
    if (!sound->looping) qnStopSound(sound);
    else sound->position = frames ? sound->position % frames : 0;
}
