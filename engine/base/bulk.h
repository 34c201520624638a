// Bulk Handler: a fixed pool of worker threads that runs one function over
// every item of a List in contiguous chunks while the main thread waits, and
// the queue of scheduled calls that work done on the workers hands back to
// the main thread.
#pragma once
#include <cstdint>

#include "engine/base/allocator.h"
#include "engine/base/list.h"

struct ScheduledCall {
    void (*fn)(void* arg) = nullptr;  // run on the main thread after the next pass
    void* arg = nullptr;              // its argument
};

extern List qnScheduledCalls;               // "Quarn: Scheduled Calls"
extern Allocator qnScheduledCallAllocator;  // "Quarn: Scheduled Call Allocator"

// Creates the scheduled-call mutex and one worker per logical processor
// (none on a single processor, where every pass runs on the caller).
void qnStartWorkers();
// The same with an explicit worker count (0: no pool). Lets tests exercise
// the 4- and 8-worker splits on any machine.
void qnStartWorkersWithCount(uint64_t count);
// Ends and joins the workers and destroys the mutex.
void qnStopWorkers();
uint64_t qnWorkerCount();

// Queues fn(arg) to run on the main thread at the end of the next qnBulk.
// Safe from any thread.
void qnSchedule(void (*fn)(void* arg), void* arg);

// Runs fn(item, value) for every item of list, in parallel when there is a
// pool, then runs the queued calls. Main thread only. An empty list returns
// at once without running queued calls.
void qnBulk(List* list, void (*fn)(void* item, uint64_t value), uint64_t value);

// Runs and discards every queued call, including calls queued while running.
void qnRunScheduled();
