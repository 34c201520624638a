#include "tools/book/score_order.h"

#include <algorithm>

#include "rules/position.h"

namespace {

// A set of position keys, open addressing: millions of keys in a flat array,
// where a node-based set would spend most of its time allocating. Keys are
// never 0 (every key has its columns' marker bits).
struct KeySet {
    std::vector<uint64_t> slots;
    int shift = 0;

    explicit KeySet(int bits) : slots(size_t{1} << bits), shift(64 - bits) {}

    // Adds key; false when it was there already.
    bool insert(uint64_t key) {
        const size_t mask = slots.size() - 1;
        for (size_t i = (key * 0x9E3779B97F4A7C15ULL) >> shift;; i = (i + 1) & mask) {
            if (slots[i] == key) return false;
            if (slots[i] == 0) {
                slots[i] = key;
                return true;
            }
        }
    }
};

// Room for every position under a root with coins coins: at most 7 to a
// position, and from the empty board about 9.7 million, so 2^25 keeps the
// set under 30% full.
int keySetBits(int coins) {
    uint64_t bound = 0, level = 1;
    for (int c = coins; c <= ScoreBookDeepest; c++, level *= BoardColumns) bound += level;
    int bits = 10;
    while (bits < 25 && (uint64_t{1} << bits) < 2 * bound) bits++;
    return bits;
}

struct Walk {
    KeySet seen;
    ScoreOrder* order = nullptr;
    explicit Walk(int coins) : seen(keySetBits(coins)) {}
};

void walk(Walk* w, const Position& p) {
    for (int c = 0; c < BoardColumns; c++) {
        if (!canPlayColumn(p, c)) continue;
        Position child = p;
        const bool wins = isWinningColumn(p, c);
        playColumn(&child, c);
        if (!w->seen.insert(canonicalKey(child).key)) continue;
        w->order->positions[child.moves]++;
        if (wins) {
            // The game is over: nothing follows.
            w->order->over[child.moves]++;
            continue;
        }
        if (child.moves < ScoreBookDeepest) {
            w->order->earlier[child.moves].push_back(canonicalKey(child).key);
            walk(w, child);
        } else if (!canWinNow(child)) {
            w->order->keys.push_back(canonicalKey(child).key);
        }
    }
}

}  // namespace

ScoreOrder listScorePositions(const Position& root, size_t shardSize) {
    ScoreOrder order;
    order.shardSize = shardSize;
    if (root.moves > ScoreBookDeepest) return order;
    order.positions[root.moves] = 1;
    if (root.moves == ScoreBookDeepest) {
        if (!canWinNow(root)) order.keys.push_back(canonicalKey(root).key);
        return order;
    }
    if (root.moves == 0) order.keys.reserve(4300000);
    order.earlier[root.moves].push_back(canonicalKey(root).key);
    Walk w(root.moves);
    w.order = &order;
    w.seen.insert(canonicalKey(root).key);
    walk(&w, root);
    return order;
}

size_t shardCount(const ScoreOrder& order) { return (order.keys.size() + order.shardSize - 1) / order.shardSize; }

ShardRange shardRange(const ScoreOrder& order, size_t shard) {
    ShardRange r;
    r.first = std::min(order.keys.size(), shard * order.shardSize);
    r.count = std::min(order.shardSize, order.keys.size() - r.first);
    return r;
}

std::vector<size_t> shardWorkOrder(size_t shards) {
    int bits = 0;
    while ((size_t{1} << bits) < shards) bits++;
    std::vector<size_t> out;
    for (size_t i = 0; i < (size_t{1} << bits); i++) {
        size_t reversed = 0;
        for (int b = 0; b < bits; b++)
            if (i & (size_t{1} << b)) reversed |= size_t{1} << (bits - 1 - b);
        if (reversed < shards) out.push_back(reversed);
    }
    return out;
}

uint64_t checksumBytes(const void* bytes, size_t count) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    uint64_t h = 0xCBF29CE484222325ULL;
    for (size_t i = 0; i < count; i++) h = (h ^ b[i]) * 0x100000001B3ULL;
    return h;
}

uint64_t checksumWords(const uint64_t* words, size_t count) {
    uint64_t h = 0xCBF29CE484222325ULL;
    for (size_t i = 0; i < count; i++)
        for (int b = 0; b < 8; b++) h = (h ^ ((words[i] >> (8 * b)) & 0xFF)) * 0x100000001B3ULL;
    return h;
}
