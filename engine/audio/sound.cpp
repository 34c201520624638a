/*
 * Creates, advances, stops and frees Sounds, each playing a shared SoundSource from its own
 * position. The registry and the Allocator change together under one hold of the audio lock, so
 * the mixer does not meet a registered Sound whose slot is already free. Advancing turns elapsed
 * time into source frames and leaves the end of a source to qnSoundAtEnd, which wraps or stops.
 */
#include "engine/audio/sound.h"

#include <SDL.h>

#include "engine/audio/sound_internal.h"
#include "engine/audio/sound_source.h"
#include "engine/base/bulk.h"

List qnSounds = qnListMake("Quarn: Sounds", QN_INDEX_FIELD(Sound, listIndex), false, 64, true);
Allocator qnSoundAllocator =
    qnAllocatorMake("Quarn: Sound Allocator", sizeof(Sound), QN_INDEX_FIELD(Sound, slot), 384, false);

Sound* qnCreateSound(SoundSource* source, bool autoFree, bool playing, bool looping, double volume, double speed) {
    SDL_LockAudio();
    Sound* sound = qnAllocatorNew<Sound>(&qnSoundAllocator);
    sound->source = source;
    sound->volume = static_cast<float>(volume);
    sound->speed = static_cast<float>(speed);
    sound->playing = playing;
    sound->looping = looping;
    sound->autoFree = autoFree;
    qnListAdd(&qnSounds, sound);
    SDL_UnlockAudio();
    return sound;
}

void qnRestartSound(Sound* sound) {
    SDL_LockAudio();
    sound->position = 0;
    sound->fraction = 0;
    sound->playing = true;
    SDL_UnlockAudio();
}

// onEnd runs last, so the callback finds the Sound already stopped and rewound and can restart it.
void qnStopSound(Sound* sound) {
    sound->playing = false;
    sound->position = 0;
    sound->fraction = 0;
    if (sound->onEnd) sound->onEnd(sound);
}

static void advanceSound(Sound* sound, float seconds) {
    if (!sound->playing) return;
    const SoundSource* source = sound->source;
    if (!source) {
        sound->playing = false;
        return;
    }
    // loadState is read before frames: once it says finished, the count read next is final. The
    // other order could pair an old count with a finished state and end the Sound early.
    const bool finished = source->loadState.load(std::memory_order_acquire) == LoadFinished;
    const uint64_t frames = source->frames.load(std::memory_order_acquire);
    // At rate 44100, speed 1 and 0.125 seconds the step is 5512.5: position gains 5512 and
    // fraction keeps 0.5, so the next step gains 5513.
    const float step = qnSoundStep(static_cast<double>(source->rate) * sound->speed * seconds);
    if (sound->position >= frames) {
        if (!finished) return;  // waiting for more data
        // Decided before qnSoundAtEnd, because onEnd may change looping.
        const bool wraps = sound->looping && frames != 0;
        qnSoundAtEnd(sound, frames);
        if (!wraps) return;
    }
    qnSoundStepOnce(sound, step);
    // A looping Sound keeps its overshoot: position 1150 in 1000 frames becomes 150.
    if (sound->position >= frames && finished) qnSoundAtEnd(sound, frames);
}

void qnAdvanceSounds(float seconds) {
    // onEnd may create Sounds: the count is read anew each time.
    for (uint64_t i = 0; i < qnSounds.count; i++) advanceSound(qnListAt<Sound>(&qnSounds, i), seconds);
}

bool qnSoundCollectable(Sound* sound) {
    if (!sound->autoFree) return false;
    // A paused Sound counts as done too. The test for an empty source below is for looping Sounds,
    // which stay playing there without ever reaching onEnd.
    if (!sound->playing || !sound->source) return true;
    const SoundSource* source = sound->source;
    return source->loadState.load(std::memory_order_acquire) == LoadFinished &&
           source->frames.load(std::memory_order_acquire) == 0;
}

void qnFreeSound(Sound* sound) {
    SDL_LockAudio();
    qnListRemove(&qnSounds, sound);
    qnAllocatorFree(&qnSoundAllocator, sound);
    SDL_UnlockAudio();
}

static void freeSoundCall(void* sound) { qnFreeSound(static_cast<Sound*>(sound)); }

static void collectSound(void* item, uint64_t) {
    Sound* sound = static_cast<Sound*>(item);
    // The free is scheduled because qnFreeSound changes the list this pass is walking.
    if (qnSoundCollectable(sound)) qnSchedule(freeSoundCall, sound);
}

void qnCollectSounds(void*) {
    // The tests read fields the mixer writes: hold it off for the pass (the
    // lock is recursive, so the scheduled frees take it again freely).
    SDL_LockAudio();
    qnBulk(&qnSounds, collectSound, 0);
    SDL_UnlockAudio();
}

void qnFreeAllSounds() {
    SDL_LockAudio();
    // No onEnd is called here, and pointers to Sounds kept elsewhere are invalid afterwards.
    qnListClear(&qnSounds, nullptr, true);
    qnAllocatorRelease(&qnSoundAllocator);
    SDL_UnlockAudio();
}
