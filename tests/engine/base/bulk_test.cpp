/*
 * Runs functions over lists through a pool of worker threads and checks who handled which item and
 * when deferred calls run. Each item records its thread and visits, and the tests read these as
 * soon as qnBulk returns, so it must not return before the workers are done. Calls queued with
 * qnSchedule wait in one shared queue until a pass over a non-empty list, or qnRunScheduled, runs
 * them on the calling thread. The pool is global too, so each test starts its own and stops it
 * again.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "engine/base/bulk.h"

namespace {

// The fields are plain and unlocked, which holds only while a single worker handles an item in
// each pass.
struct Item {
    int index;
    SDL_threadID thread;
    int visits;
};

// Stops the workers on every way out of a scope, including a failed ASSERT. A count of 0 gives no
// threads at all.
struct Pool {
    explicit Pool(uint64_t workers) { qnStartWorkersWithCount(workers); }
    ~Pool() { qnStopWorkers(); }
};

struct Items {
    // The list keeps pointers into storage, so the vector gets its full size here and must not
    // grow later.
    explicit Items(int n) : storage(static_cast<size_t>(n)) {
        list = qnListMake("Test Items", NoIndexField, false, 16, true);
        for (int i = 0; i < n; i++) {
            storage[static_cast<size_t>(i)] = {i, 0, 0};
            qnListAdd(&list, &storage[static_cast<size_t>(i)]);
        }
    }
    ~Items() { qnListClear(&list, nullptr, true); }
    std::vector<Item> storage;
    List list;
};

void recordThread(void* p, uint64_t) {
    Item* it = static_cast<Item*>(p);
    it->thread = SDL_ThreadID();
    it->visits++;
}

// Groups the items by the thread that handled them: each group must be one
// contiguous range, and the ranges are the chunks.
std::vector<std::pair<int, int>> chunksOf(const Items& items) {
    std::map<SDL_threadID, std::pair<int, int>> ranges;
    for (const Item& it : items.storage) {
        // Items are visited in index order, so a thread's first item opens its range and each
        // further one must be exactly one past the range's end.
        auto [r, fresh] = ranges.try_emplace(it.thread, it.index, it.index);
        if (!fresh) {
            EXPECT_EQ(r->second.second + 1, it.index) << "chunk not contiguous";
            r->second.second = it.index;
        }
    }
    std::vector<std::pair<int, int>> out;
    for (auto& [t, range] : ranges) out.push_back(range);
    // The map is ordered by thread id, which says nothing about a chunk's position in the list.
    std::sort(out.begin(), out.end());
    return out;
}

struct ChunkCase {
    int items;
    uint64_t workers;
    std::vector<std::pair<int, int>> chunks;
};

class BulkChunks : public testing::TestWithParam<ChunkCase> {};

// The chunk size is count / workers + 1 in whole numbers: 10 items on 4 workers give 3, so 3, 3, 3
// and 1; 8 on 4 also give 3, so 3, 3 and 2.
TEST_P(BulkChunks, SplitsIntoContiguousChunksOfCountOverWorkersPlusOne) {
    const ChunkCase& c = GetParam();
    Pool pool(c.workers);
    Items items(c.items);
    qnBulk(&items.list, recordThread, 0);
    for (const Item& it : items.storage) {
        EXPECT_EQ(it.visits, 1);
        EXPECT_NE(it.thread, SDL_ThreadID()) << "ran on the main thread";
    }
    EXPECT_EQ(chunksOf(items), c.chunks);
    // The pool is still usable: a second pass runs every item again.
    qnBulk(&items.list, recordThread, 0);
    for (const Item& it : items.storage) EXPECT_EQ(it.visits, 2);
}

INSTANTIATE_TEST_SUITE_P(Examples, BulkChunks,
                         testing::Values(ChunkCase{10, 4, {{0, 2}, {3, 5}, {6, 8}, {9, 9}}},
                                         ChunkCase{8, 4, {{0, 2}, {3, 5}, {6, 7}}},  // the fourth worker gets nothing
                                         ChunkCase{2, 8, {{0, 0}, {1, 1}}}, ChunkCase{1, 2, {{0, 0}}}));

TEST(Bulk, WithoutPoolRunsInOrderOnTheCaller) {
    Pool pool(0);
    Items items(5);
    // Static so that the lambda can reach it without a capture.
    static std::vector<int> order;
    order.clear();
    qnBulk(
        &items.list,
        [](void* p, uint64_t v) {
            EXPECT_EQ(v, 77u);
            order.push_back(static_cast<Item*>(p)->index);
            static_cast<Item*>(p)->thread = SDL_ThreadID();
        },
        77);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (const Item& it : items.storage) EXPECT_EQ(it.thread, SDL_ThreadID());
}

std::vector<int> ran;
// The number travels in the pointer value itself; nothing is dereferenced.
void note(void* arg) { ran.push_back(static_cast<int>(reinterpret_cast<intptr_t>(arg))); }

TEST(Bulk, EmptyListRunsNothingAndKeepsQueuedCallsForTheNextPass) {
    Pool pool(2);
    ran.clear();
    qnSchedule(note, reinterpret_cast<void*>(1));
    Items none(0);
    // A pass over no items returns without draining the queue, so the call stays until the pass
    // over three items.
    qnBulk(&none.list, recordThread, 0);
    EXPECT_TRUE(ran.empty());
    Items some(3);
    qnBulk(&some.list, recordThread, 0);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    EXPECT_EQ(qnScheduledCalls.count, 0u);
}

// The drain must go on until the queue is empty; running only the calls present at its start would
// give just 1.
TEST(Bulk, CallQueuedByARunningCallRunsInTheSameDrain) {
    Pool pool(0);
    ran.clear();
    qnSchedule(
        [](void*) {
            ran.push_back(1);
            qnSchedule(
                [](void*) {
                    ran.push_back(2);
                    qnSchedule(note, reinterpret_cast<void*>(3));
                },
                nullptr);
        },
        nullptr);
    qnRunScheduled();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(qnScheduledCalls.count, 0u);
}

// Every worker schedules calls during the pass; all of them run once, on the
// main thread, after the pass. Repeated to give races a chance to show
// (the suite also runs this under ThreadSanitizer).
std::atomic<int> scheduledRuns;
SDL_threadID mainThread;

// Each pass queues 514 calls for 257 items. They change index without a lock, which is sound only
// because they run on one thread after the workers finish.
void scheduleTwo(void* p, uint64_t) {
    Item* it = static_cast<Item*>(p);
    it->visits++;
    for (int k = 0; k < 2; k++)
        qnSchedule(
            [](void* arg) {
                EXPECT_EQ(SDL_ThreadID(), mainThread);
                static_cast<Item*>(arg)->index += 1000;
                scheduledRuns++;
            },
            it);
}

TEST(Bulk, SchedulingFromEveryWorkerManyTimes) {
    mainThread = SDL_ThreadID();
    for (uint64_t workers : {2u, 4u, 8u}) {
        Pool pool(workers);
        // 257 does not divide evenly: eight workers get seven chunks of 33 and one of 26.
        Items items(257);
        for (int pass = 0; pass < 200; pass++) {
            scheduledRuns = 0;
            qnBulk(&items.list, scheduleTwo, 0);
            ASSERT_EQ(scheduledRuns.load(), 2 * 257) << "pass " << pass;
            ASSERT_EQ(qnScheduledCalls.count, 0u);
        }
        for (const Item& it : items.storage) ASSERT_EQ(it.visits, 200);
    }
    qnAllocatorRelease(&qnScheduledCallAllocator);
}

// A single processor gets no workers, so passes there run on the caller.
TEST(Bulk, StartWorkersUsesOnePerProcessorOrNoneOnOne) {
    qnStartWorkers();
    int cpus = SDL_GetCPUCount();
    EXPECT_EQ(qnWorkerCount(), cpus > 1 ? static_cast<uint64_t>(cpus) : 0u);
    qnStopWorkers();
    EXPECT_EQ(qnWorkerCount(), 0u);
}

}  // namespace
