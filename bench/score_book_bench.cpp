// The score book's costs (a plain driver; see README.md): its size on disk,
// opening it, a lookup, a search below the deepest coins, and the column
// scores of every position of whole games up to the deepest coins, as the
// analysis, Perfect and rowdrop-solve ask for them.
//
// Without --book it makes a book of the full size first: every position of
// the book's order with a random score, and the earlier positions worked out
// from those as rowdrop-book --assemble does, so that the layout and the work
// are the real book's and only the numbers differ. The baselines, in the
// same run: reading the file whole for the opening; the same keys in an
// std::unordered_map, in memory, for a lookup.
//
// Usage: bench_score_book [--book FILE] [--games N] [--seed S] [--keep FILE]
// --keep writes the made book to FILE (for bench_analysis --book).
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/score_book.h"
#include "bench/games.h"
#include "rules/position.h"
#include "tools/book/score_assemble.h"
#include "tools/book/score_order.h"
#include "tools/book/score_shard.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// A full-size book with random deepest scores, made through the real shards
// and the real assembling.
bool makeRandomBook(const std::string& file, uint64_t seed) {
    const Clock::time_point start = Clock::now();
    const ScoreOrder order = listScorePositions();
    const fs::path dir = fs::temp_directory_path() / ("bench_score_book." + std::to_string(getpid()));
    fs::create_directories(dir);
    std::mt19937_64 random(seed);
    for (size_t s = 0; s < shardCount(order); s++) {
        ScoreShard shard;
        shard.index = s;
        const ShardRange range = shardRange(order, s);
        for (size_t i = 0; i < range.count; i++) {
            const Position p = positionFromKey(order.keys[range.first + i]);
            // Most scores lie near zero, as the real ones do.
            const int spread = static_cast<int>(random() % 7) - 3;
            shard.scores.push_back(static_cast<int8_t>(std::clamp(spread, minScore(p), maxScore(p))));
        }
        if (!writeShard(dir.string(), order, shard)) return false;
    }
    AssembleReport report;
    const bool made = assembleScoreBook(order, dir.string(), file, &report);
    fs::remove_all(dir);
    fprintf(stderr, "made a book of random scores: %zu deepest, %zu earlier positions (%.0f s)\n", report.deepest,
            report.earlier, since(start));
    return made;
}

// Every position up to the book's depth of each game, and random stored
// positions to look up.
std::vector<Position> gamePositions(const std::vector<int>& columns) {
    std::vector<Position> out;
    Position p;
    for (int c : columns) {
        if (p.moves >= ScoreBookDeepest || isWinningColumn(p, c)) break;
        out.push_back(p);
        playColumn(&p, c);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string book, keep;
    int games = 100;
    uint64_t seed = 1;
    for (int i = 1; i < argc; i++) {
        const bool more = i + 1 < argc;
        if (!strcmp(argv[i], "--book") && more) book = argv[++i];
        else if (!strcmp(argv[i], "--keep") && more) keep = argv[++i];
        else if (!strcmp(argv[i], "--games") && more) games = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--seed") && more) seed = strtoull(argv[++i], nullptr, 10);
        else {
            fprintf(stderr, "usage: %s [--book FILE] [--games N] [--seed S] [--keep FILE]\n", argv[0]);
            return 2;
        }
    }
    if (book.empty()) {
        book = keep.empty() ? (fs::temp_directory_path() / "bench_score_book.book").string() : keep;
        if (!makeRandomBook(book, seed)) return 1;
    }

    // Opening: mapping and checking, against reading the same bytes whole.
    std::vector<double> opens, reads;
    ScoreBook* b = nullptr;
    for (int round = 0; round < 5; round++) {
        Clock::time_point start = Clock::now();
        std::vector<char> bytes(fs::file_size(book));
        std::ifstream(book, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        reads.push_back(since(start));
        if (b) closeScoreBook(b);
        std::string why;
        start = Clock::now();
        b = openScoreBook(book, &why);
        opens.push_back(since(start));
        if (!b) {
            fprintf(stderr, "%s: %s\n", book.c_str(), why.c_str());
            return 1;
        }
    }
    printf("| book | %.1f MB, %zu positions (%zu with %d coins) |\n", static_cast<double>(fs::file_size(book)) / 1e6,
           scoreBookSize(b), scoreBookDeepestSize(b), ScoreBookDeepest);
    printf("| opening it (map, check every byte), warm | %.1f ms; reading it whole %.1f ms (%.2fx) |\n",
           median(opens) * 1e3, median(reads) * 1e3, median(opens) / median(reads));

    // Lookups of stored positions, in a random order, against a hash map of
    // the same keys in memory.
    std::vector<Position> stored;
    std::mt19937_64 random(seed);
    {
        const ScoreOrder order = listScorePositions();
        for (int i = 0; i < 1000000; i++) {
            const bool deep = random() % 16 != 0;
            const std::vector<uint64_t>& keys = deep ? order.keys : order.earlier[1 + random() % ScoreBookStoredUpTo];
            stored.push_back(positionFromKey(keys[random() % keys.size()]));
        }
    }
    std::unordered_map<uint64_t, int8_t> map;
    for (const Position& p : stored) map.emplace(canonicalKey(p).key, 0);
    long found = 0;
    Clock::time_point start = Clock::now();
    for (const Position& p : stored) {
        int score = 0;
        found += lookUpScoreBook(b, p, &score);
    }
    const double lookup = since(start) / static_cast<double>(stored.size());
    start = Clock::now();
    long inMap = 0;
    for (const Position& p : stored) inMap += map.count(canonicalKey(p).key);
    const double mapped = since(start) / static_cast<double>(stored.size());
    printf(
        "| a lookup, random stored positions | %.0f ns (%ld of %zu found); std::unordered_map %.0f ns (%.2fx, %ld "
        "found) |\n",
        lookup * 1e9, found, stored.size(), mapped * 1e9, lookup / mapped, inMap);

    // Scores and column scores over whole games, position by position.
    std::vector<double> bySearch[ScoreBookDeepest + 1], byColumns[ScoreBookDeepest], both;
    int unknown = 0;
    for (int kind = 0; kind < 2; kind++)
        for (int g = 0; g < games; g++) {
            const uint64_t gameSeed = seed * 1000003 + static_cast<uint64_t>(g);
            for (const Position& p : gamePositions(kind ? playMediumGame(gameSeed) : playPeopleGame(gameSeed))) {
                int score = 0;
                start = Clock::now();
                const bool known = scoreFromBook(b, p, &score);
                bySearch[p.moves].push_back(since(start));
                PositionAnalysis a;
                start = Clock::now();
                const bool all = analyseFromBook(b, p, &a);
                byColumns[p.moves].push_back(since(start));
                both.push_back(byColumns[p.moves].back());
                unknown += !known || !all;
            }
        }
    printf("\n%d games like two people's and %d of Medium against Medium, every position before %d coins%s\n\n", games,
           games, ScoreBookDeepest, unknown ? " (SOME UNKNOWN: not a whole book)" : "");
    printf("| coins | positions | score: median us | worst us | column scores: median us | worst us |\n");
    printf("|---|---|---|---|---|---|\n");
    for (int c = 0; c < ScoreBookDeepest; c++)
        printf("| %d | %zu | %.1f | %.1f | %.1f | %.1f |\n", c, bySearch[c].size(), median(bySearch[c]) * 1e6,
               worst(bySearch[c]) * 1e6, median(byColumns[c]) * 1e6, worst(byColumns[c]) * 1e6);
    printf("| all | %zu | | | %.1f | %.1f |\n", both.size(), median(both) * 1e6, worst(both) * 1e6);
    closeScoreBook(b);
    return 0;
}
