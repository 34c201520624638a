#include "engine/core/gc.h"

#include <cstdlib>

#include "engine/base/bulk.h"
#include "engine/base/memory.h"
#include "engine/core/engine_state.h"
#include "engine/core/gc_internal.h"

List qnGCHooks = qnListMake("Quarn: GC Hooks", NoIndexField, false, 4, true);
List qnTextureUsedHooks = qnListMake("Quarn: TextureUsed Hooks", NoIndexField, false, 1, true);
List qnSoundSourceUsedHooks = qnListMake("Quarn: SoundSourceUsed Hooks", NoIndexField, false, 1, true);
List qnPreRenderHooks = qnListMake("Quarn: PreRender Hooks", NoIndexField, false, 1, true);
List qnZHooks = qnListMake("Quarn: Z-Hooks", NoIndexField, false, 1, true);

double gcAccumulator;
uint64_t gcPosition;

GCHook* qnAddGCHook(void (*fn)(void* arg), void* arg) {
    GCHook* hook = static_cast<GCHook*>(qnAlloc(sizeof(GCHook)));
    hook->fn = fn;
    hook->arg = arg;
    qnListAdd(&qnGCHooks, hook);
    return hook;
}

static bool registered(const GCHook* hook) {
    for (uint64_t i = 0; i < qnGCHooks.count; i++)
        if (qnGCHooks.items[i] == hook) return true;
    return false;
}

void qnRemoveGCHook(GCHook* hook) {
    // A hook removed twice is already freed: report it, but freeing it again
    // would corrupt the heap.
    const bool owned = registered(hook);
    qnListRemove(&qnGCHooks, hook);
    if (owned) std::free(hook);
}

void qnGCStep(double frameTime) {
    const uint64_t n = qnGCHooks.count;
    if (n == 0) return;
    gcAccumulator += frameTime;
    const double step = qnEngine.gcPeriod / static_cast<double>(n);
    // A long frame pays for at most one full turn; the rest of the gathered
    // time is spent in later frames.
    for (uint64_t ran = 0; gcAccumulator >= step && ran < n; ran++) {
        // A hook may remove hooks, even all of them.
        if (qnGCHooks.count == 0) break;
        gcAccumulator -= step;
        if (gcPosition >= qnGCHooks.count) gcPosition = 0;
        GCHook* hook = qnListAt<GCHook>(&qnGCHooks, gcPosition);
        hook->fn(hook->arg);
        gcPosition++;
    }
}

// The hook Lists store function pointers as their item pointers.
template <typename Fn>
static void* asItem(Fn fn) {
    return reinterpret_cast<void*>(fn);
}

void qnAddTextureUsedHook(TextureUsedHook fn) { qnListAdd(&qnTextureUsedHooks, asItem(fn)); }
void qnRemoveTextureUsedHook(TextureUsedHook fn) { qnListRemove(&qnTextureUsedHooks, asItem(fn)); }
void qnAddSoundSourceUsedHook(SoundSourceUsedHook fn) { qnListAdd(&qnSoundSourceUsedHooks, asItem(fn)); }
void qnRemoveSoundSourceUsedHook(SoundSourceUsedHook fn) { qnListRemove(&qnSoundSourceUsedHooks, asItem(fn)); }
void qnAddPreRenderHook(PreRenderHook fn) { qnListAdd(&qnPreRenderHooks, asItem(fn)); }
void qnRemovePreRenderHook(PreRenderHook fn) { qnListRemove(&qnPreRenderHooks, asItem(fn)); }
void qnAddZHook(ZHook* hook) { qnListAdd(&qnZHooks, hook); }
void qnRemoveZHook(ZHook* hook) { qnListRemove(&qnZHooks, hook); }

void qnFreeGCHooks() { qnListClear(&qnGCHooks, std::free, true); }
