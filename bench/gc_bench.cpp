// One texture collection pass over 500 textures and 2,000 boxes, on the
// worker pool against the same pass on the calling thread alone. Nothing is
// freed (every texture is in use), so each iteration is the same pass, and
// no OpenGL context is needed. "CPU" is the whole process (all workers).
#include <benchmark/benchmark.h>

#include "engine/base/bulk.h"
#include "engine/core/gc.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"

namespace {

constexpr int kTextures = 500, kBoxes = 2000;

bool claimAll(Texture*) { return true; }

// shownByBoxes: texture k is shown by boxes k, k + 500, ... (found part way
// through the boxes); otherwise no box shows any and a TextureUsed hook
// claims them all after every box has been looked at (the full scan, as for
// a toggler's images).
void setUp(bool shownByBoxes) {
    for (int i = 0; i < kTextures; i++) {
        Texture* t = qnAllocatorNew<Texture>(&qnTextureAllocator);
        t->aspect = 1;
        qnListAdd(&qnTextures, t);
    }
    for (int i = 0; i < kBoxes; i++)
        qnCreateBox(shownByBoxes ? qnListAt<Texture>(&qnTextures, static_cast<uint64_t>(i % kTextures)) : nullptr,
                    nullptr);
    if (!shownByBoxes) qnAddTextureUsedHook(claimAll);
}

void tearDown() {
    while (qnBoxes.count) qnDestroyBox(qnListAt<Box>(&qnBoxes, 0));
    while (qnTextures.count) {
        Texture* t = qnListAt<Texture>(&qnTextures, 0);
        qnListRemove(&qnTextures, t);
        qnAllocatorFree(&qnTextureAllocator, t);
    }
    while (qnTextureUsedHooks.count) qnListRemove(&qnTextureUsedHooks, qnTextureUsedHooks.items[0]);
}

// range(0): workers (0 = no pool, the pass runs on the calling thread);
// range(1): 1 = textures shown by boxes, 0 = full scan then a hook.
void BM_CollectTextures(benchmark::State& state) {
    qnStartWorkersWithCount(static_cast<uint64_t>(state.range(0)));
    setUp(state.range(1) != 0);
    for (auto _ : state) qnCollectTextures(nullptr);
    state.counters["textures"] = static_cast<double>(qnTextures.count);
    tearDown();
    qnStopWorkers();
}

BENCHMARK(BM_CollectTextures)
    ->ArgNames({"workers", "shown"})
    ->ArgsProduct({{0, 1, 2, 4}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
