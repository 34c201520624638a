#include "ai/thinker.h"

#include <atomic>
#include <system_error>
#include <thread>

// One move's thinking, shared by the thread and the Thinker: whichever lets
// go last frees it, with the Solver the thread used.
struct ThinkerJob {
    std::atomic<bool> cancel{false};  // set by the owner: the move is no longer wanted
    std::atomic<bool> ready{false};   // set by the thread once move and took are written
    Position position;                // what to think about
    ComputerLevel level = ComputerPerfect;
    uint64_t seed = 0;
    SolverClock::time_point deadline;   // when to play the best move found so far
    size_t tableBytes = 0;              // the size of table when the Solver must be made
    std::shared_ptr<Solver> solver;     // the Thinker's Solver (null: make one)
    ComputerMove move;                  // the answer
    std::chrono::microseconds took{0};  // how long it took
};

namespace {

std::atomic<int> runningThreads{0};

void think(const std::shared_ptr<ThinkerJob>& job) {
    const SolverClock::time_point start = SolverClock::now();
    if (!job->solver) {
        job->solver = std::make_shared<Solver>();
        initSolver(job->solver.get(), job->tableBytes);
    }
    SearchLimits limits;
    limits.cancel = &job->cancel;
    limits.deadline = job->deadline;
    job->move = chooseComputerMove(job->solver.get(), job->position, job->level, job->seed, limits);
    job->took = std::chrono::duration_cast<std::chrono::microseconds>(SolverClock::now() - start);
    job->ready.store(true, std::memory_order_release);
}

}  // namespace

Thinker::~Thinker() { dropThinking(this); }

void startThinking(Thinker* thinker, const Position& position, ComputerLevel level, uint64_t seed,
                   std::chrono::milliseconds time) {
    dropThinking(thinker);
    auto job = std::make_shared<ThinkerJob>();
    job->position = position;
    job->level = level;
    job->seed = seed;
    job->deadline = SolverClock::now() + time;
    job->tableBytes = thinker->tableBytes;
    // The thread has the Solver to itself until the move is taken.
    job->solver = std::move(thinker->solver);
    thinker->job = job;
    runningThreads++;
    try {
        std::thread([job]() mutable {
            think(job);
            job.reset();
            runningThreads--;
        }).detach();
    } catch (const std::system_error&) {
        think(job);  // no thread to be had: think here, as the caller waits
        runningThreads--;
    }
}

void startBoardThinking(Thinker* thinker, const Board* board, uint8_t mover, ComputerLevel level, uint64_t seed,
                        std::chrono::milliseconds time) {
    startThinking(thinker, positionFromBoard(board, mover), level, seed, time);
}

bool thinkerBusy(const Thinker* thinker) { return thinker->job != nullptr; }

bool takeThinkerMove(Thinker* thinker, ComputerMove* move, std::chrono::microseconds* tookTime) {
    if (!thinker->job || !thinker->job->ready.load(std::memory_order_acquire)) return false;
    *move = thinker->job->move;
    if (tookTime) *tookTime = thinker->job->took;
    thinker->solver = std::move(thinker->job->solver);
    thinker->job.reset();
    return true;
}

void dropThinking(Thinker* thinker) {
    if (!thinker->job) return;
    thinker->job->cancel.store(true, std::memory_order_relaxed);
    // A finished job gives its Solver back; a running one keeps it (and
    // frees it when its thread ends), and the next move makes a new one.
    if (thinker->job->ready.load(std::memory_order_acquire)) thinker->solver = std::move(thinker->job->solver);
    thinker->job.reset();
}

int runningThinkers() { return runningThreads.load(); }
