/*
 * Lists the positions to score, sorts the shards into finished ones and ones to do by reading
 * their files, then takes the latter one at a time through solving, checking and writing. The
 * order listed at the start stays fixed for the run and ties shard indexes to positions at each
 * step. One solver table is shared by the solving threads and kept from shard to shard, while the
 * check uses a separate one. Running totals of time and positions feed the progress report.
 */
#include "tools/book/score_work.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "ai/solver.h"
#include "ai/split_mix.h"
#include "rules/position.h"
#include "tools/book/score_order.h"
#include "tools/book/score_shard.h"

namespace {

// Counts the time of all the process's threads together: four busy threads add about 40 s in 10 s
// of wallSeconds.
double processorSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Solves the shard's positions in the walk's order, the threads taking the
// next one as they finish, all with one table: neighbours in the order
// share most of their search.
void solveShard(Solver* shared, int threads, const ScoreOrder& order, ScoreShard* shard) {
    const ShardRange range = shardRange(order, shard->index);
    // Sized before the threads start, so the vector never moves under them and each writes only to
    // elements of its own.
    shard->scores.assign(range.count, 0);
    std::atomic<size_t> next{0};
    std::atomic<uint64_t> nodes{0};
    auto work = [&] {
        Solver solver;
        shareSolverTable(&solver, *shared);
        // fetch_add gives each index to one thread. With 100 positions and 4 threads the counter
        // ends at 104, each thread's last draw being the one that stops it.
        for (size_t i; (i = next.fetch_add(1)) < range.count;) {
            const Position p = positionFromKey(order.keys[range.first + i]);
            shard->scores[i] = static_cast<int8_t>(solvePosition(&solver, p).score);
        }
        nodes += solver.nodes;
    };
    std::vector<std::thread> pool;
    // The calling thread works too, so one fewer is started; with one thread none is.
    for (int t = 1; t < threads; t++) pool.emplace_back(work);
    work();
    // The threads use this function's locals by reference, and the node total is complete only
    // once all have ended.
    for (std::thread& t : pool) t.join();
    shard->nodes = nodes;
}

// Solves a sample of the shard again, each from an empty table of its own,
// and counts the disagreements: a shared table's fault would show here.
int checkShard(const ScoreOrder& order, const ScoreShard& shard, int sample) {
    const ShardRange range = shardRange(order, shard.index);
    Solver fresh;
    initSolver(&fresh, size_t{16} << 20);
    // The seed depends on the shard's index alone, so a repeated run checks the same positions. A
    // position can be drawn twice, and a disagreement then counts twice.
    uint64_t seed = 0x5C0AEB00CULL + shard.index;
    int wrong = 0;
    // The test of range.count keeps an empty shard from dividing by zero below.
    for (int n = 0; n < sample && range.count; n++) {
        const size_t i = splitMixNext(&seed) % range.count;
        const Position p = positionFromKey(order.keys[range.first + i]);
        // Emptied before each position, so no result can lean on an earlier one of the sample.
        clearSolverTable(&fresh);
        const int score = solvePosition(&fresh, p).score;
        if (score != shard.scores[i]) {
            fprintf(stderr, "rowdrop-book: shard %zu, position %zu (key %#llx): %d, solved again %d\n", shard.index, i,
                    static_cast<unsigned long long>(order.keys[range.first + i]), shard.scores[i], score);
            wrong++;
        }
    }
    return wrong;
}

}  // namespace

int runScoreWork(const ScoreWorkOptions& o) {
    const double listStart = wallSeconds();
    const ScoreOrder order = listScorePositions(o.from, o.shardSize);
    const size_t shards = shardCount(order);
    fprintf(stderr, "%zu positions with %d coins to score, in %zu shards (listed in %.1f s)\n", order.keys.size(),
            ScoreBookDeepest, shards, wallSeconds() - listStart);
    fprintf(stderr, "positions met with 0 to %d coins, mirror images once (game over):", ScoreBookDeepest);
    for (int c = 0; c <= ScoreBookDeepest; c++)
        fprintf(stderr, " %llu (%llu)", static_cast<unsigned long long>(order.positions[c]),
                static_cast<unsigned long long>(order.over[c]));
    fputc('\n', stderr);

    // Temporary files are shards cut short: never taken, always redone.
    for (size_t s = 0; s < shards; s++) unlink((o.dir + "/" + shardFileName(s) + ".tmp").c_str());

    std::vector<size_t> todo;
    size_t done = 0;
    uint64_t doneMs = 0, donePositions = 0;
    for (size_t s : shardWorkOrder(shards)) {
        ScoreShard shard;
        std::string why;
        if (readShard(o.dir, order, s, &shard, &why)) {
            done++;
            doneMs += shard.processorMs;
            donePositions += shard.scores.size();
            continue;
        }
        // Compares with the literal text readShard sets; if that changed, each absent shard would
        // be reported as a bad file.
        if (why != "missing")
            fprintf(stderr, "%s: %s; it is worked out again\n", shardFileName(s).c_str(), why.c_str());
        todo.push_back(s);
    }
    // Captures by reference, so later calls see the updated totals. The estimate scales by
    // positions: 2 hours for 1 million of 4 million gives 8 hours.
    auto report = [&] {
        const double hours = static_cast<double>(doneMs) / 3.6e6;
        fprintf(stderr, "%zu of %zu shards done (%llu positions), %.2f processor-hours", done, shards,
                static_cast<unsigned long long>(donePositions), hours);
        if (donePositions)
            fprintf(stderr, ", %.2f ms each; the whole book about %.1f processor-hours",
                    static_cast<double>(doneMs) / static_cast<double>(donePositions),
                    hours * static_cast<double>(order.keys.size()) / static_cast<double>(donePositions));
        fputc('\n', stderr);
    };
    report();
    if (o.summary || todo.empty()) return 0;

    // hardware_concurrency may return 0 when it cannot tell, hence the floor of one.
    const int threads = o.threads > 0 ? o.threads : std::max(1u, std::thread::hardware_concurrency());
    Solver shared;
    initSolver(&shared, o.tableMb << 20);
    size_t worked = 0;
    for (size_t s : todo) {
        // Counts only shards worked out in this run, not those found finished.
        if (o.maxShards && worked == o.maxShards) break;
        ScoreShard shard;
        shard.index = s;
        const double cpu0 = processorSeconds(), wall0 = wallSeconds();
        solveShard(&shared, threads, order, &shard);
        // Both clocks are read before checkShard, so the recorded cost is that of solving alone.
        const double cpu = processorSeconds() - cpu0, wall = wallSeconds() - wall0;
        shard.processorMs = static_cast<uint64_t>(cpu * 1000);
        // Must precede the write, since a later run skips a shard whose file is valid. Shards
        // written earlier in this run stay.
        if (const int wrong = checkShard(order, shard, o.checkSample)) {
            fprintf(stderr, "rowdrop-book: shard %zu: %d of %d checked scores disagree; nothing written\n", s, wrong,
                    o.checkSample);
            return 1;
        }
        if (!writeShard(o.dir, order, shard)) {
            fprintf(stderr, "rowdrop-book: cannot write %s in %s: %s\n", shardFileName(s).c_str(), o.dir.c_str(),
                    strerror(errno));
            return 1;
        }
        worked++;
        done++;
        doneMs += shard.processorMs;
        donePositions += shard.scores.size();
        fprintf(stderr,
                "%s: %zu positions, %.0f s processor (%.2f ms each), %.0f s wall, %.0f positions/s, %.2e searched\n",
                shardFileName(s).c_str(), shard.scores.size(), cpu,
                cpu * 1000 / static_cast<double>(shard.scores.size()), wall,
                static_cast<double>(shard.scores.size()) / wall, static_cast<double>(shard.nodes));
        report();
    }
    return 0;
}
