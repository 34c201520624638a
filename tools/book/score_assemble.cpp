/*
 * Joins the per-shard scores with the walk's list of positions and works backwards to the root,
 * writing one book file. Each score read from a shard goes both into the items to store and into a
 * hash map. The loop over coins then fills a new map for each level from the map one coin deeper.
 * Unknown scores pass through these maps, so a gap in the shards is never taken for a real score.
 */
#include "tools/book/score_assemble.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ai/score_book.h"
#include "rules/position.h"
#include "tools/book/score_order.h"
#include "tools/book/score_shard.h"
#include "tools/common/file_set.h"

namespace {

// A score no position has, for one not known.
constexpr int8_t Unknown = -128;

// Scores of millions of positions by canonical key, open addressing.
struct ScoreMap {
    std::vector<uint64_t> keys;
    std::vector<int8_t> scores;
    int shift = 0;

    // At least twice as many slots as keys, so a probe always ends at an empty one: 16384 keys get
    // 2^15 slots and a shift of 49, no keys get 16.
    explicit ScoreMap(size_t count) {
        int bits = 4;
        while ((size_t{1} << bits) < count * 2) bits++;
        keys.assign(size_t{1} << bits, 0);
        scores.assign(size_t{1} << bits, Unknown);
        shift = 64 - bits;
    }
    // Gives the key's own slot, or the empty one where it would go. Key 0 marks an empty slot, so
    // it can't be stored.
    size_t slot(uint64_t key) const {
        const size_t mask = keys.size() - 1;
        size_t i = (key * 0x9E3779B97F4A7C15ULL) >> shift;
        while (keys[i] != key && keys[i] != 0) i = (i + 1) & mask;
        return i;
    }
    void put(uint64_t key, int8_t score) {
        const size_t i = slot(key);
        keys[i] = key;
        scores[i] = score;
    }
    // An absent key lands on an empty slot, which still holds Unknown.
    int8_t get(uint64_t key) const { return scores[slot(key)]; }
};

int nextCoinScore(void* next, const Position& child, int, int) {
    const int8_t score = static_cast<const ScoreMap*>(next)->get(canonicalKey(child).key);
    return score == Unknown ? NoBookScore : score;
}

// The score of p from the scores of the positions one coin on, by the rules
// the book's own search follows.
int8_t scoreFromNext(const Position& p, ScoreMap* next) {
    // Must come first: the walk lists no position whose game is over, so a winning move has no
    // score in next.
    if (canWinNow(p)) return static_cast<int8_t>(maxScore(p));
    const int score = scoreFromNextCoins(p, -BoardCells, BoardCells, nextCoinScore, next);
    return score == NoBookScore ? Unknown : static_cast<int8_t>(score);
}

}  // namespace

bool assembleScoreBook(const ScoreOrder& order, const std::string& shardDir, const std::string& outFile,
                       AssembleReport* report) {
    report->shards = shardCount(order);
    std::vector<ScoreBookItem> items;
    ScoreMap deepest(order.keys.size());
    for (size_t s = 0; s < report->shards; s++) {
        ScoreShard shard;
        std::string why;
        if (!readShard(shardDir, order, s, &shard, &why)) {
            if (why != "missing") fprintf(stderr, "%s: %s; left out\n", shardFileName(s).c_str(), why.c_str());
            continue;
        }
        report->shardsFound++;
        const ShardRange range = shardRange(order, s);
        for (size_t i = 0; i < range.count; i++) {
            const uint64_t key = order.keys[range.first + i];
            // Scores lie in key order within a shard: with 16384 to a shard, score 5 of shard 2
            // belongs to key 32773.
            deepest.put(key, shard.scores[i]);
            items.push_back(ScoreBookItem{key, shard.scores[i]});
        }
    }
    // Taken before the loop below adds items with fewer coins.
    report->deepest = items.size();

    // Down from the deepest coins, one number of coins at a time.
    ScoreMap next = std::move(deepest);
    for (int coins = ScoreBookDeepest - 1; coins >= 0; coins--) {
        const std::vector<uint64_t>& keys = order.earlier[coins];
        ScoreMap here(keys.size());
        for (uint64_t key : keys) {
            const Position p = positionFromKey(key);
            const int8_t score = scoreFromNext(p, &next);
            // Kept even when Unknown or not stored, since the level above looks it up.
            here.put(key, score);
            if (score == Unknown) continue;
            if (coins <= ScoreBookStoredUpTo && !canWinNow(p)) {
                items.push_back(ScoreBookItem{key, score});
                report->earlier++;
            }
            // Skips positions where either side has a winning cell playable now.
            if (coins == 8 && !canWinNow(p) && !(opponentWinningCells(p) & possibleCells(p)))
                report->eightCoinOutcomes[score > 0 ? 0 : score == 0 ? 1 : 2]++;
        }
        next = std::move(here);
    }
    const std::vector<unsigned char> book = makeScoreBook(items.data(), items.size());
    if (!writeFileWhole(outFile, book.data(), book.size())) {
        fprintf(stderr, "rowdrop-book: cannot write %s: %s\n", outFile.c_str(), strerror(errno));
        return false;
    }
    return true;
}
