#include "engine/base/bulk.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>

#include "engine/base/memory.h"

List qnScheduledCalls = qnListMake("Quarn: Scheduled Calls", QN_NO_INDEX, false, 256, true);
Allocator qnScheduledCallAllocator =
    qnAllocatorMake("Quarn: Scheduled Call Allocator", sizeof(ScheduledCall), QN_NO_INDEX, 256, false);

struct BulkWorker {
    SDL_Thread* thread;
    void** items;    // first item pointer of this worker's chunk
    uint64_t count;  // may be 0
    SDL_sem* startSignal;
};

static SDL_mutex* scheduleMutex;
static uint64_t workerCount;
static BulkWorker* workers;
static void (*passFn)(void* item, uint64_t value);
static uint64_t passValue;
// A standard atomic rather than SDL's: same ordering (acquire-release on the
// count), and visible to ThreadSanitizer, which cannot see into SDL.
static std::atomic<int> remaining;
static SDL_sem* doneSignal;
static bool workersQuit;

static int workerLoop(void* data) {
    BulkWorker* self = static_cast<BulkWorker*>(data);
    for (;;) {
        SDL_SemWait(self->startSignal);
        if (workersQuit) return 0;
        for (uint64_t i = 0; i < self->count; i++) passFn(self->items[i], passValue);
        // The worker that finishes last wakes the main thread, exactly once per pass.
        if (remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) SDL_SemPost(doneSignal);
    }
}

void qnStartWorkers() {
    int cpus = SDL_GetCPUCount();
    qnStartWorkersWithCount(cpus > 1 ? static_cast<uint64_t>(cpus) : 0);
}

void qnStartWorkersWithCount(uint64_t count) {
    scheduleMutex = SDL_CreateMutex();
    workersQuit = false;
    workerCount = count;
    if (count == 0) return;
    workers = static_cast<BulkWorker*>(qnAlloc(count * sizeof(BulkWorker)));
    doneSignal = SDL_CreateSemaphore(0);
    for (uint64_t i = 0; i < count; i++) {
        workers[i].items = nullptr;
        workers[i].count = 0;
        workers[i].startSignal = SDL_CreateSemaphore(0);
        workers[i].thread = SDL_CreateThread(workerLoop, "Bulk Handler", &workers[i]);
    }
}

void qnStopWorkers() {
    if (workerCount != 0) {
        workersQuit = true;
        for (uint64_t i = 0; i < workerCount; i++) {
            SDL_SemPost(workers[i].startSignal);
            SDL_WaitThread(workers[i].thread, nullptr);
            SDL_DestroySemaphore(workers[i].startSignal);
        }
        std::free(workers);
        workers = nullptr;
        SDL_DestroySemaphore(doneSignal);
        doneSignal = nullptr;
        workerCount = 0;
    }
    if (scheduleMutex) SDL_DestroyMutex(scheduleMutex);
    scheduleMutex = nullptr;
}

uint64_t qnWorkerCount() { return workerCount; }

void qnSchedule(void (*fn)(void* arg), void* arg) {
    // Before the pool exists only the main thread runs, so no lock is needed.
    if (scheduleMutex) SDL_LockMutex(scheduleMutex);
    ScheduledCall* call = static_cast<ScheduledCall*>(qnAllocatorTake(&qnScheduledCallAllocator));
    call->fn = fn;
    call->arg = arg;
    qnListAdd(&qnScheduledCalls, call);
    if (scheduleMutex) SDL_UnlockMutex(scheduleMutex);
}

void qnBulk(List* list, void (*fn)(void* item, uint64_t value), uint64_t value) {
    const uint64_t n = list->count;
    if (n == 0) return;
    if (workerCount != 0) {
        remaining.store(static_cast<int>(workerCount), std::memory_order_relaxed);
        const uint64_t chunk = n / workerCount + 1;
        passFn = fn;
        passValue = value;
        for (uint64_t i = 0; i < workerCount; i++) {
            const uint64_t start = i * chunk;
            if (start >= n) {
                workers[i].items = nullptr;
                workers[i].count = 0;
            } else {
                workers[i].items = list->items + start;
                workers[i].count = n - start < chunk ? n - start : chunk;
            }
            SDL_SemPost(workers[i].startSignal);
        }
        SDL_SemWait(doneSignal);
    } else {
        for (uint64_t i = 0; i < n; i++) fn(list->items[i], value);
    }
    qnRunScheduled();
}

void qnRunScheduled() {
    for (uint64_t i = 0; i < qnScheduledCalls.count; i++) {
        ScheduledCall* call = qnListAt<ScheduledCall>(&qnScheduledCalls, i);
        call->fn(call->arg);
    }
    qnScheduledCalls.count = 0;
    qnAllocatorClear(&qnScheduledCallAllocator);
}
