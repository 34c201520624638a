// The engine's own GC hooks, registered by qnInit in this order.
#include "engine/base/bulk.h"
#include "engine/core/gc.h"
#include "engine/ui/box.h"
#include "engine/ui/slider.h"
#include "engine/ui/texture.h"
#include "engine/ui/typing_box.h"

void qnRegisterEngineGCHooks() {
    qnAddGCHook(qnCollectTextures, nullptr);                             // 1
    // 2, 3: the sound and sound-source passes land with the audio module.
    qnAddGCHook(qnAllocatorReleaseHook, &qnScheduledCallAllocator);      // 4
    qnAddGCHook(qnAllocatorCompactHook, &qnTextureAllocator);            // 5
    qnAddGCHook(qnAllocatorCompactHook, &qnBoxAllocator);                // 6
    qnAddGCHook(qnAllocatorCompactHook, &qnTypingBoxAllocator);          // 7
    qnAddGCHook(qnAllocatorCompactHook, &qnSliderAllocator);             // 8
    // 9, 10: the sound-source and sound allocators land with the audio module.
}
