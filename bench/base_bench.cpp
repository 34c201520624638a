// Lists, allocators and the bulk handler against the standard library and a
// plain loop, measured in the same run so that the ratios stay meaningful
// on a noisy machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/allocator.h"
#include "engine/base/bulk.h"
#include "engine/base/list.h"

namespace {

struct Rec {
    int64_t listIndex;
    int64_t slot;
    double payload[4];
};

constexpr int kItems = 1000;

// Add kItems, then remove them all from the middle outward (the costly case
// for ordered removal).
void BM_ListOrdered(benchmark::State& state) {
    std::vector<Rec> recs(kItems);
    for (auto _ : state) {
        List l = qnListMake("bench", QN_INDEX_FIELD(Rec, listIndex), true, 64, true);
        for (Rec& r : recs) qnListAdd(&l, &r);
        while (l.count) qnListRemove(&l, l.items[l.count / 2]);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_VectorOrdered(benchmark::State& state) {
    std::vector<Rec> recs(kItems);
    for (auto _ : state) {
        std::vector<Rec*> v;
        for (Rec& r : recs) v.push_back(&r);
        while (!v.empty()) v.erase(v.begin() + static_cast<long>(v.size() / 2));
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// Unordered removal with index fields is O(1): the last item fills the hole.
void BM_ListUnorderedIndexed(benchmark::State& state) {
    std::vector<Rec> recs(kItems);
    for (auto _ : state) {
        List l = qnListMake("bench", QN_INDEX_FIELD(Rec, listIndex), false, 64, true);
        for (Rec& r : recs) qnListAdd(&l, &r);
        for (int i = 0; i < kItems; i += 2) qnListRemove(&l, &recs[i]);
        for (int i = 1; i < kItems; i += 2) qnListRemove(&l, &recs[i]);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// The same with a vector: find, then swap with the last and pop.
void BM_VectorUnorderedFindSwapPop(benchmark::State& state) {
    std::vector<Rec> recs(kItems);
    for (auto _ : state) {
        std::vector<Rec*> v;
        for (Rec& r : recs) v.push_back(&r);
        auto removeOne = [&](Rec* r) {
            auto it = std::find(v.begin(), v.end(), r);
            *it = v.back();
            v.pop_back();
        };
        for (int i = 0; i < kItems; i += 2) removeOne(&recs[i]);
        for (int i = 1; i < kItems; i += 2) removeOne(&recs[i]);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_AllocatorTakeFree(benchmark::State& state) {
    Allocator a = qnAllocatorMake("bench", sizeof(Rec), QN_INDEX_FIELD(Rec, slot), 384, false);
    std::vector<void*> held(kItems);
    for (auto _ : state) {
        for (void*& p : held) p = qnAllocatorTake(&a);
        for (int i = 0; i < kItems; i += 2) qnAllocatorFree(&a, held[i]);
        for (int i = 1; i < kItems; i += 2) qnAllocatorFree(&a, held[i]);
    }
    qnAllocatorRelease(&a);
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_NewDelete(benchmark::State& state) {
    std::vector<Rec*> held(kItems);
    for (auto _ : state) {
        for (Rec*& p : held) {
            p = new Rec;
            benchmark::DoNotOptimize(p);
        }
        for (int i = 0; i < kItems; i += 2) delete held[i];
        for (int i = 1; i < kItems; i += 2) delete held[i];
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// A pass body of the size of the garbage collector's texture test: a little
// arithmetic per item.
void work(void* item, uint64_t) {
    Rec* r = static_cast<Rec*>(item);
    double x = r->payload[0];
    for (int k = 0; k < 16; k++) x = std::sqrt(x + 1.0);
    r->payload[1] = x;
}

void BM_Bulk(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Rec> recs(static_cast<size_t>(n));
    List l = qnListMake("bench", NoIndexField, false, 256, true);
    for (Rec& r : recs) qnListAdd(&l, &r);
    qnStartWorkers();
    state.counters["workers"] = static_cast<double>(qnWorkerCount());
    for (auto _ : state) qnBulk(&l, work, 0);
    qnStopWorkers();
    qnListClear(&l, nullptr, true);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlainLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Rec> recs(static_cast<size_t>(n));
    for (auto _ : state)
        for (Rec& r : recs) work(&r, 0);
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_ListOrdered);
BENCHMARK(BM_VectorOrdered);
BENCHMARK(BM_ListUnorderedIndexed);
BENCHMARK(BM_VectorUnorderedFindSwapPop);
BENCHMARK(BM_AllocatorTakeFree);
BENCHMARK(BM_NewDelete);
BENCHMARK(BM_Bulk)->Arg(100)->Arg(10000)->UseRealTime();
BENCHMARK(BM_PlainLoop)->Arg(100)->Arg(10000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
