/*
 * Finds or registers a SoundSource by path, starts a detached loader thread for a new one, and
 * frees sources once their loader is done. A loader gets its buffer from qnTryAllocSamples, then
 * calls qnBeginLoad, qnPublishFrames as data arrives, and qnEndLoad; if it cannot get that far it
 * calls qnFailLoad instead. The atomics loadState and frames are what the loader and the other
 * threads synchronise on.
 */
#include "engine/audio/sound_source.h"

#include <SDL.h>

#include <cstdlib>
#include <limits>

#include "engine/audio/loader_internal.h"
#include "engine/audio/sound.h"
#include "engine/base/bulk.h"
#include "engine/base/diagnostic.h"
#include "engine/base/text.h"
#include "engine/core/gc.h"

List qnSoundSources = qnListMake("Quarn: Sound Sources", QN_INDEX_FIELD(SoundSource, listIndex), false, 8, true);
Allocator qnSoundSourceAllocator =
    qnAllocatorMake("Quarn: Sound Source Allocator", sizeof(SoundSource), QN_INDEX_FIELD(SoundSource, slot), 24, false);

static SoundSource* findSource(const char* path) {
    for (uint64_t i = 0; i < qnSoundSources.count; i++) {
        SoundSource* source = qnListAt<SoundSource>(&qnSoundSources, i);
        if (qnStrEqual(source->path, path)) return source;
    }
    return nullptr;
}

static SoundSource* startLoad(const char* path, int (*loader)(void*), const char* threadName) {
    if (!path) return nullptr;
    // A source whose load failed stays registered as well, so asking for its path again returns
    // the same empty source until it has been freed.
    if (SoundSource* known = findSource(path)) return known;

    SoundSource* source = qnAllocatorNew<SoundSource>(&qnSoundSourceAllocator);
    // The loader opens this copy on its own thread, perhaps after the caller's string is gone.
    source->path = qnStrDup(path);
    // The record is complete before the thread exists: creating the thread
    // orders these writes before everything the loader does.
    SDL_Thread* thread = SDL_CreateThread(loader, threadName, source);
    if (thread) {
        // Nobody joins the thread; loadState reaching LoadFinished is the sign that it is done
        // with the record.
        SDL_DetachThread(thread);
    } else {
        // No loader will ever finish it: finish it here, empty.
        qnDiagnostic(DiagnosticTrace, "%s: cannot start a thread for \"%s\": %s", threadName, path, SDL_GetError());
        qnFailLoad(source);
    }
    qnListAdd(&qnSoundSources, source);
    return source;
}

SoundSource* qnLoadSwag(const char* path) { return startLoad(path, qnSwagLoader, "SWAG Loader"); }

SoundSource* qnLoadOgg(const char* path) { return startLoad(path, qnOggLoader, "OGG Loader"); }

float* qnTryAllocSamples(uint64_t frames, uint64_t channels) {
    const uint64_t limit = std::numeric_limits<size_t>::max() / sizeof(float);
    // Dividing the limit avoids an overflow in frames * channels. With a 32-bit size_t the limit
    // is 1073741823 floats, so two channels allow 536870911 frames, or 4294967288 bytes.
    if (channels != 0 && frames > limit / channels) return nullptr;
    const size_t bytes = static_cast<size_t>(frames * channels) * sizeof(float);
    // One byte at least, so that an empty array is still an array.
    return static_cast<float*>(std::malloc(bytes ? bytes : 1));
}

void qnBeginLoad(SoundSource* source, float* samples, uint32_t rate, uint8_t channels) {
    source->samples = samples;
    source->rate = rate;
    source->channels = channels;
    source->frames.store(0, std::memory_order_relaxed);
    // The release store comes last: a reader that acquires LoadLoading also sees samples, rate and
    // channels. From here on the source owns the buffer.
    source->loadState.store(LoadLoading, std::memory_order_release);
}

// frames is the running total, not an increment. The samples must be written before the call,
// since the release store makes them visible to whoever acquires the count.
void qnPublishFrames(SoundSource* source, uint32_t frames) { source->frames.store(frames, std::memory_order_release); }

void qnEndLoad(SoundSource* source) { source->loadState.store(LoadFinished, std::memory_order_release); }

// For use before qnBeginLoad: the samples pointer is dropped without being freed. The state goes
// straight from LoadQueued to LoadFinished, with rate and channels left at 0.
void qnFailLoad(SoundSource* source) {
    source->samples = nullptr;
    source->frames.store(0, std::memory_order_relaxed);
    qnEndLoad(source);
}

static bool playedBySound(const SoundSource* source) {
    // The mixer's onEnd callbacks may create Sounds: the registry is read
    // under the audio lock.
    SDL_LockAudio();
    bool played = false;
    // A stopped Sound counts too, as it may be restarted.
    for (uint64_t i = 0; i < qnSounds.count && !played; i++) played = qnListAt<Sound>(&qnSounds, i)->source == source;
    SDL_UnlockAudio();
    return played;
}

bool qnSoundSourceCollectable(SoundSource* source) {
    if (playedBySound(source)) return false;
    for (uint64_t i = 0; i < qnSoundSourceUsedHooks.count; i++) {
        // The list stores untyped pointers, so each hook is cast back to its function type before
        // the call.
        SoundSourceUsedHook used = reinterpret_cast<SoundSourceUsedHook>(qnSoundSourceUsedHooks.items[i]);
        if (used(source)) return false;
    }
    return true;
}

// No Sound may point at the source any more: the lock pair below waits for a callback already
// under way, not for later ones. Leaving the registry first keeps findSource from handing the
// source out again.
void qnFreeSoundSource(SoundSource* source) {
    qnListRemove(&qnSoundSources, source);
    // A mixing callback in progress may still be reading the samples.
    SDL_LockAudio();
    SDL_UnlockAudio();
    // The loader owns the record until its last write.
    while (source->loadState.load(std::memory_order_acquire) != LoadFinished) SDL_Delay(0);
    // samples is null after a failed load, which free accepts.
    std::free(source->samples);
    std::free(source->path);
    qnAllocatorFree(&qnSoundSourceAllocator, source);
}

static void freeSourceCall(void* source) { qnFreeSoundSource(static_cast<SoundSource*>(source)); }

static void collectSource(void* item, uint64_t) {
    SoundSource* source = static_cast<SoundSource*>(item);
    // Scheduled rather than freed here: qnFreeSoundSource belongs on the main thread and changes
    // the list being walked.
    if (qnSoundSourceCollectable(source)) qnSchedule(freeSourceCall, source);
}

void qnCollectSoundSources(void*) { qnBulk(&qnSoundSources, collectSource, 0); }

void qnFreeAllSoundSources() {
    while (qnSoundSources.count) qnFreeSoundSource(qnListAt<SoundSource>(&qnSoundSources, 0));
    qnListClear(&qnSoundSources, nullptr, true);
    // The blocks go last, since a running loader still writes to its record inside them.
    qnAllocatorRelease(&qnSoundSourceAllocator);
}
