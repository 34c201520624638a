// One shard of the score book as rowdrop-book writes it into the repository:
// the exact scores of a run of positions of the walk's order
// (score_order.h), one byte each, behind a header that names the run and
// checks it. The keys are not stored: the order gives them back, and the
// header's checksum of them tells when it does not.
//
// The file, little-endian:
//   0  "RDSCORES"                 8 bytes
//   8  format version (1)         u32
//  12  shard index                u32
//  16  shard count                u32
//  20  positions in the shard     u32
//  24  first position's index     u64   in the walk's order
//  32  checksum of the keys       u64   checksumWords over the shard's keys
//  40  checksum of the scores     u64   checksumBytes over the scores
//  48  processor time             u64   milliseconds the shard took to solve
//  56  positions searched         u64   the solver's count for the shard
//  64  scores                     one signed byte per position
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/book/score_order.h"

constexpr size_t ShardHeaderBytes = 64;

struct ScoreShard {
    size_t index = 0;
    std::vector<int8_t> scores;  // one per position of the shard's range
    uint64_t processorMs = 0;    // what solving it cost
    uint64_t nodes = 0;
};

// The file name of a shard in the shard folder: "shard-007.scores".
std::string shardFileName(size_t index);

// Writes shard to dir whole or not at all (writeFileWhole). False (and
// errno) on failure.
bool writeShard(const std::string& dir, const ScoreOrder& order, const ScoreShard& shard);

// Reads shard index from dir. False when it is missing, or is not exactly
// what writeShard writes for this order (a torn, foreign or stale file);
// why names the fault.
bool readShard(const std::string& dir, const ScoreOrder& order, size_t index, ScoreShard* shard, std::string* why);
