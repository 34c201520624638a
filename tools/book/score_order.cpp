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

struct Walk {
    KeySet seen{25};  // about 9.7 million positions up to 12 coins: under 30% full
    ScoreOrder* order = nullptr;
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
        if (child.moves < ScoreBookCoins) {
            walk(w, child);
        } else if (!canWinNow(child)) {
            w->order->keys.push_back(canonicalKey(child).key);
        }
    }
}

}  // namespace

ScoreOrder listScorePositions() {
    ScoreOrder order;
    order.keys.reserve(4300000);
    Walk w;
    w.order = &order;
    order.positions[0] = 1;
    walk(&w, Position{});
    return order;
}

size_t shardCount(const ScoreOrder& order) { return (order.keys.size() + ShardPositions - 1) / ShardPositions; }

ShardRange shardRange(const ScoreOrder& order, size_t shard) {
    ShardRange r;
    r.first = std::min(order.keys.size(), shard * ShardPositions);
    r.count = std::min(ShardPositions, order.keys.size() - r.first);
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
