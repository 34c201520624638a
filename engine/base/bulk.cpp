#include "engine/base/bulk.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/base/memory.h"

List qnScheduledCalls = qnListMake("Quarn: Scheduled Calls", NoIndexField, false, 256, true);
Allocator qnScheduledCallAllocator =
    qnAllocatorMake("Quarn: Scheduled Call Allocator", sizeof(ScheduledCall), NoIndexField, 256, false);

struct BulkWorker {
    SDL_Thread* thread = nullptr;    // the worker's thread, named "Bulk Handler"
    void** items = nullptr;          // first item pointer of this worker's chunk
    uint64_t count = 0;              // items in the chunk; may be 0
    SDL_sem* startSignal = nullptr;  // posted when there is work, or when the worker must end
};

// The pool, one per process. The main thread writes it between passes; the
// start and done signals order those writes for the workers.
struct BulkPool {
    SDL_mutex* scheduleMutex = nullptr;                    // guards the scheduled calls; null while no pool runs
    uint64_t workerCount = 0;                              // 0: no workers, passes run on the caller
    BulkWorker* workers = nullptr;                         // workerCount records, one block from qnAlloc
    void (*passFn)(void* item, uint64_t value) = nullptr;  // the function of the current pass
    uint64_t passValue = 0;                                // its user value
    // A standard atomic rather than SDL's: same ordering (acquire-release on
    // the count), and visible to ThreadSanitizer, which cannot see into SDL.
    std::atomic<int> remaining{0};  // workers still busy in the current pass
    SDL_sem* doneSignal = nullptr;  // posted once per pass, by the worker that finishes last
    bool workersQuit = false;       // the workers end at their next wake-up
};

static BulkPool pool;

static int workerLoop(void* data) {
    BulkWorker* self = static_cast<BulkWorker*>(data);
    for (;;) {
        SDL_SemWait(self->startSignal);
        if (pool.workersQuit) return 0;
        for (uint64_t i = 0; i < self->count; i++) pool.passFn(self->items[i], pool.passValue);
        // The worker that finishes last wakes the main thread, exactly once per pass.
        if (pool.remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) SDL_SemPost(pool.doneSignal);
    }
}

void qnStartWorkers() {
    int cpus = SDL_GetCPUCount();
    qnStartWorkersWithCount(cpus > 1 ? static_cast<uint64_t>(cpus) : 0);
}

void qnStartWorkersWithCount(uint64_t count) {
    pool.scheduleMutex = SDL_CreateMutex();
    pool.workersQuit = false;
    pool.workerCount = count;
    if (count == 0) return;
    pool.workers = static_cast<BulkWorker*>(qnAlloc(count * sizeof(BulkWorker)));
    pool.doneSignal = SDL_CreateSemaphore(0);
    for (uint64_t i = 0; i < count; i++) {
        BulkWorker* worker = new (&pool.workers[i]) BulkWorker{};
        worker->startSignal = SDL_CreateSemaphore(0);
        worker->thread = SDL_CreateThread(workerLoop, "Bulk Handler", worker);
    }
}

void qnStopWorkers() {
    if (pool.workerCount != 0) {
        pool.workersQuit = true;
        for (uint64_t i = 0; i < pool.workerCount; i++) {
            SDL_SemPost(pool.workers[i].startSignal);
            SDL_WaitThread(pool.workers[i].thread, nullptr);
            SDL_DestroySemaphore(pool.workers[i].startSignal);
        }
        std::free(pool.workers);
        pool.workers = nullptr;
        SDL_DestroySemaphore(pool.doneSignal);
        pool.doneSignal = nullptr;
        pool.workerCount = 0;
    }
    if (pool.scheduleMutex) SDL_DestroyMutex(pool.scheduleMutex);
    pool.scheduleMutex = nullptr;
}

uint64_t qnWorkerCount() { return pool.workerCount; }

void qnSchedule(void (*fn)(void* arg), void* arg) {
    // Before the pool exists only the main thread runs, so no lock is needed.
    if (pool.scheduleMutex) SDL_LockMutex(pool.scheduleMutex);
    ScheduledCall* call = qnAllocatorNew<ScheduledCall>(&qnScheduledCallAllocator);
    call->fn = fn;
    call->arg = arg;
    qnListAdd(&qnScheduledCalls, call);
    if (pool.scheduleMutex) SDL_UnlockMutex(pool.scheduleMutex);
}

void qnBulk(List* list, void (*fn)(void* item, uint64_t value), uint64_t value) {
    const uint64_t n = list->count;
    if (n == 0) return;
    if (pool.workerCount != 0) {
        pool.remaining.store(static_cast<int>(pool.workerCount), std::memory_order_relaxed);
        const uint64_t chunk = n / pool.workerCount + 1;
        pool.passFn = fn;
        pool.passValue = value;
        for (uint64_t i = 0; i < pool.workerCount; i++) {
            BulkWorker& worker = pool.workers[i];
            const uint64_t start = i * chunk;
            if (start >= n) {
                worker.items = nullptr;
                worker.count = 0;
            } else {
                worker.items = list->items + start;
                worker.count = n - start < chunk ? n - start : chunk;
            }
            SDL_SemPost(worker.startSignal);
        }
        SDL_SemWait(pool.doneSignal);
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
