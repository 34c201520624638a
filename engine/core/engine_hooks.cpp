// The engine's own GC hooks, registered by qnInit in this order.
#include "engine/audio/sound.h"
#include "engine/audio/sound_source.h"
#include "engine/base/bulk.h"
#include "engine/core/gc.h"
#include "engine/ui/box.h"
#include "engine/ui/slider.h"
#include "engine/ui/texture.h"
#include "engine/ui/typing_box.h"

void qnRegisterEngineGCHooks() {
    qnAddGCHook(qnCollectTextures, nullptr);                         // 1
    qnAddGCHook(qnCollectSounds, nullptr);                           // 2
    qnAddGCHook(qnCollectSoundSources, nullptr);                     // 3
    qnAddGCHook(qnAllocatorReleaseHook, &qnScheduledCallAllocator);  // 4
    qnAddGCHook(qnAllocatorCompactHook, &qnTextureAllocator);        // 5
    qnAddGCHook(qnAllocatorCompactHook, &qnBoxAllocator);            // 6
    qnAddGCHook(qnAllocatorCompactHook, &qnTypingBoxAllocator);      // 7
    qnAddGCHook(qnAllocatorCompactHook, &qnSliderAllocator);         // 8
    qnAddGCHook(qnAllocatorCompactHook, &qnSoundSourceAllocator);    // 9
    qnAddGCHook(qnAllocatorCompactHook, &qnSoundAllocator);          // 10
}
