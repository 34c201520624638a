// The engine's own GC hooks, registered by qnInit in this order.
#include "engine/audio/sound.h"
#include "engine/audio/sound_source.h"
#include "engine/base/bulk.h"
#include "engine/core/gc.h"
#include "engine/ui/box.h"
#include "engine/ui/slider.h"
#include "engine/ui/texture.h"
#include "engine/ui/typing_box.h"

// Fills the list that qnGCStep walks one hook at a time; these ten alone, over the default 20 s,
// give one every 2 s. Collection passes come before the allocator hooks, and the two shared
// allocator functions learn which allocator to work on through arg.
void qnRegisterEngineGCHooks() {
    qnAddGCHook(qnCollectTextures, nullptr);
    qnAddGCHook(qnCollectSounds, nullptr);
    qnAddGCHook(qnCollectSoundSources, nullptr);
    qnAddGCHook(qnAllocatorReleaseHook, &qnScheduledCallAllocator);
    qnAddGCHook(qnAllocatorCompactHook, &qnTextureAllocator);
    qnAddGCHook(qnAllocatorCompactHook, &qnBoxAllocator);
    qnAddGCHook(qnAllocatorCompactHook, &qnTypingBoxAllocator);
    qnAddGCHook(qnAllocatorCompactHook, &qnSliderAllocator);
    qnAddGCHook(qnAllocatorCompactHook, &qnSoundSourceAllocator);
    qnAddGCHook(qnAllocatorCompactHook, &qnSoundAllocator);
}
