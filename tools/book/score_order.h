// Which positions of ScoreBookDeepest coins the score book holds (those
// whose game is not over and whose side to move cannot win at once) and in
// what order rowdrop-book works them out. The order is fixed by this code
// alone, on any machine, so that the shards written by one run are the
// shards another run resumes: the positions are listed in the order a
// depth-first walk from the empty board (columns left to right) first meets
// them, which keeps each position beside those that share most of its
// search.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ai/score_book.h"

// How many positions of the walk's order one shard holds (the last one
// fewer).
constexpr size_t ShardPositions = 16384;

struct ScoreOrder {
    std::vector<uint64_t> keys;  // canonical keys (canonicalKey) of the book's positions, in the walk's order
    // The canonical keys of every position with fewer coins whose game is
    // not over, by their number of coins, in the walk's order.
    std::vector<uint64_t> earlier[ScoreBookDeepest];
    // Distinct positions met at each number of coins, mirror images once:
    // all of them, and those whose game is over (a four on the board).
    uint64_t positions[ScoreBookDeepest + 1] = {};
    uint64_t over[ScoreBookDeepest + 1] = {};
    size_t shardSize = ShardPositions;  // positions of keys to a shard
};

// Walks every game from root up to ScoreBookDeepest coins (from the empty
// board, a few seconds and a few hundred MB). A root other than the empty
// board, or another shard size, makes trial shards of their own, which the
// checksums in their files keep apart from the book's.
ScoreOrder listScorePositions(const Position& root = Position{}, size_t shardSize = ShardPositions);

// The shards of order: how many, and the positions of one.
size_t shardCount(const ScoreOrder& order);
struct ShardRange {
    size_t first = 0;  // index into ScoreOrder::keys
    size_t count = 0;
};
ShardRange shardRange(const ScoreOrder& order, size_t shard);
// The order rowdrop-book takes the shards in: spread over the whole walk
// (bit-reversed indices), so the first shards done already tell what the
// whole book costs.
std::vector<size_t> shardWorkOrder(size_t shards);

// A checksum of 64-bit words, to tell one list of keys or scores from
// another (FNV-1a over the words' little-endian bytes).
uint64_t checksumWords(const uint64_t* words, size_t count);
uint64_t checksumBytes(const void* bytes, size_t count);
