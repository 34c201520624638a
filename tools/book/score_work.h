// rowdrop-book --scores: works out the score book's shards with the solver,
// shard by shard, and writes each finished and checked one into a folder
// (ai/score_book/ in the repository). Resumable on any machine: a shard whose
// file is there and valid is skipped, anything else is worked out again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "rules/position.h"
#include "tools/book/score_order.h"

struct ScoreWorkOptions {
    std::string dir;  // the shard folder
    int threads = 0;  // solving threads sharing one table (0: one per processor)
    // The shared table: small enough to stay in the processor's caches,
    // which saves more time than a large one saves positions.
    size_t tableMb = 16;
    size_t maxShards = 0;  // stop after working out this many (0: all)
    int checkSample = 32;  // positions of each shard solved again from scratch before it is written
    bool summary = false;  // only say what the folder holds
    // Trials and tests: the positions under this position only, in shards
    // of this size (score_order.h).
    Position from;
    size_t shardSize = ShardPositions;
};

// Exit code: 0 when done (or the summary printed), 1 on a failure (a
// disagreement, a file that cannot be written).
int runScoreWork(const ScoreWorkOptions& options);
