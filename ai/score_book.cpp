#include "ai/score_book.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "ai/move_order_internal.h"

// The file, little-endian:
//   0  "RDSCBOOK"                   8 bytes
//   8  format version (1)           u32
//  12  ScoreBookStoredUpTo          u32
//  16  ScoreBookDeepest             u32
//  20  index bits B                 u32
//  24  positions stored N           u64
//  32  file size in bytes           u64
//  40  checksum of bytes 64 to end  u64
//  48  positions with the deepest coins   u64
//  56  0                            u64
//  64  index: 2^B + 1 u32, the first entry of each bucket and N; then
//      zeros up to a multiple of 8 bytes
//  ..  N entries, u64 each: the mixed key << 8 | the score as a byte,
//      ascending
// A position's mixed key is its canonical key times an odd number modulo
// 2^49: every key keeps its own mixed key, so all 49 bits stored make a
// full key, and its top B bits, spread evenly, pick its bucket.
static_assert(std::endian::native == std::endian::little, "the book is read in place as little-endian words");

struct ScoreBook {
    void* map = nullptr;
    size_t bytes = 0;
    int indexBits = 0;
    const uint32_t* index = nullptr;  // 2^indexBits + 1 offsets into entries
    const uint64_t* entries = nullptr;
    size_t count = 0;
    size_t deepest = 0;
};

namespace {

constexpr char Magic[8] = {'R', 'D', 'S', 'C', 'B', 'O', 'O', 'K'};
constexpr uint32_t FormatVersion = 1;
constexpr size_t HeaderBytes = 64;
constexpr int KeyBits = BoardColumns * PositionColumnBits;
constexpr uint64_t KeyMask = (uint64_t{1} << KeyBits) - 1;
constexpr uint64_t KeyMixer = 0x9E3779B97F4A7C15ULL & KeyMask;  // odd
// About four entries to a bucket: one or two cache lines per lookup.
constexpr size_t EntriesPerBucket = 4;
constexpr int MaxIndexBits = 26;

uint64_t mixKey(uint64_t key) { return (key * KeyMixer) & KeyMask; }

size_t indexOffsetEnd(int bits) {
    const size_t end = HeaderBytes + ((size_t{1} << bits) + 1) * sizeof(uint32_t);
    return (end + 7) & ~size_t{7};
}

// Over 64-bit words, one multiply each: tens of megabytes in a few
// milliseconds, and any changed byte changes the sum.
uint64_t checksum(const unsigned char* bytes, size_t size) {
    uint64_t h = 0x6A09E667F3BCC909ULL;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        memcpy(&w, bytes + i, 8);
        h = std::rotl(h ^ w, 23) * 0x9E3779B97F4A7C15ULL;
    }
    uint64_t tail = 0;
    memcpy(&tail, bytes + i, size - i);
    h = std::rotl(h ^ tail ^ size, 23) * 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 32);
}

uint32_t read32(const unsigned char* at) {
    uint32_t v;
    memcpy(&v, at, 4);
    return v;
}
uint64_t read64(const unsigned char* at) {
    uint64_t v;
    memcpy(&v, at, 8);
    return v;
}

// Negamax over the book: the score of p (its side to move cannot win at
// once) within (alpha, beta), or NoBookScore when a position it needs is
// missing.
int searchBook(void* book, const Position& p, int alpha, int beta) {
    const auto* b = static_cast<const ScoreBook*>(book);
    if (p.moves > ScoreBookDeepest) return NoBookScore;
    if (p.moves == ScoreBookDeepest || p.moves <= ScoreBookStoredUpTo) {
        int score = 0;
        return lookUpScoreBook(b, p, &score) ? score : NoBookScore;
    }
    return scoreFromNextCoins(p, alpha, beta, searchBook, book);
}

struct ProcessBook {
    std::once_flag opened;
    std::string path;
    ScoreBookLog log = nullptr;
    ScoreBook* book = nullptr;
};
ProcessBook& processBook() {
    static ProcessBook book;
    return book;
}

}  // namespace

ScoreBook* openScoreBook(const std::string& path, std::string* why) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = errno == ENOENT ? "missing" : std::string("not readable (") + strerror(errno) + ")";
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) < HeaderBytes) {
        close(fd);
        *why = "damaged (shorter than its header)";
        return nullptr;
    }
    const size_t bytes = static_cast<size_t>(info.st_size);
    void* map = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) {
        *why = std::string("not mappable (") + strerror(errno) + ")";
        return nullptr;
    }
    const auto* b = static_cast<const unsigned char*>(map);
    auto fail = [&](const char* reason) -> ScoreBook* {
        munmap(map, bytes);
        *why = reason;
        return nullptr;
    };
    if (memcmp(b, Magic, sizeof Magic) != 0) return fail("damaged (not a score book)");
    if (read32(b + 8) != FormatVersion || read32(b + 12) != ScoreBookStoredUpTo || read32(b + 16) != ScoreBookDeepest)
        return fail("of another format or depth");
    const int bits = static_cast<int>(read32(b + 20));
    const uint64_t count = read64(b + 24);
    if (bits < 0 || bits > MaxIndexBits || read64(b + 32) != bytes || count > (bytes >> 3) ||
        indexOffsetEnd(bits) + count * 8 != bytes)
        return fail("damaged (its size does not match its header)");
    if (checksum(b + HeaderBytes, bytes - HeaderBytes) != read64(b + 40))
        return fail("damaged (its checksum does not match)");
    ScoreBook book;
    book.map = map;
    book.bytes = bytes;
    book.indexBits = bits;
    book.index = reinterpret_cast<const uint32_t*>(b + HeaderBytes);
    book.entries = reinterpret_cast<const uint64_t*>(b + indexOffsetEnd(bits));
    book.count = count;
    book.deepest = read64(b + 48);
    // The index is what every lookup trusts to stay inside the entries.
    const size_t buckets = size_t{1} << bits;
    for (size_t i = 0; i < buckets; i++)
        if (book.index[i] > book.index[i + 1]) return fail("damaged (its index is out of order)");
    if (book.index[0] != 0 || book.index[buckets] != count || book.deepest > count)
        return fail("damaged (its index does not cover its entries)");
    return new ScoreBook(book);
}

void closeScoreBook(ScoreBook* book) {
    if (!book) return;
    munmap(book->map, book->bytes);
    delete book;
}

int scoreFromNextCoins(const Position& p, int alpha, int beta, NextCoinScore score, void* context) {
    const uint64_t next = safeCells(p);
    if (!next) return minScore(p);  // the opponent wins with its next coin
    int best = NoBookScore;
    bool unknown = false;
    for (int c : CentreFirst) {
        const uint64_t cell = next & columnMask(c);
        if (!cell) continue;
        Position child = p;
        playCell(&child, cell);
        int v = 0;
        if (canWinNow(child)) {
            v = -maxScore(child);
        } else {
            const int r = score(context, child, -beta, -alpha);
            if (r == NoBookScore) {
                unknown = true;
                continue;
            }
            v = -r;
        }
        // A move reaching beta bounds the score whatever the others hold.
        if (v >= beta) return v;
        best = std::max(best, v);
        alpha = std::max(alpha, v);
    }
    return unknown ? NoBookScore : best;
}

size_t scoreBookSize(const ScoreBook* book) { return book ? book->count : 0; }
size_t scoreBookDeepestSize(const ScoreBook* book) { return book ? book->deepest : 0; }

bool lookUpScoreBook(const ScoreBook* book, const Position& p, int* score) {
    if (!book || (p.moves > ScoreBookStoredUpTo && p.moves != ScoreBookDeepest)) return false;
    const uint64_t mixed = mixKey(canonicalKey(p).key);
    const size_t bucket = mixed >> (KeyBits - book->indexBits);
    for (uint32_t i = book->index[bucket], end = book->index[bucket + 1]; i < end; i++) {
        const uint64_t entry = book->entries[i];
        if ((entry >> 8) == mixed) {
            *score = static_cast<int8_t>(entry & 0xFF);
            return true;
        }
    }
    return false;
}

bool scoreFromBook(const ScoreBook* book, const Position& p, int* score) {
    if (!book || p.moves > ScoreBookDeepest) return false;
    if (canWinNow(p)) {
        *score = maxScore(p);
        return true;
    }
    const int r = searchBook(const_cast<ScoreBook*>(book), p, -BoardCells, BoardCells);
    if (r == NoBookScore) return false;
    *score = r;
    return true;
}

bool moveScoresFromBook(const ScoreBook* book, const Position& p, int scores[BoardColumns], uint8_t* playable) {
    if (!book || p.moves >= ScoreBookDeepest) return false;
    *playable = 0;
    for (int c = 0; c < BoardColumns; c++) {
        if (!canPlayColumn(p, c)) continue;
        *playable |= static_cast<uint8_t>(1u << c);
        if (isWinningColumn(p, c)) {
            scores[c] = maxScore(p);
            continue;
        }
        Position child = p;
        playColumn(&child, c);
        int score = 0;
        if (!scoreFromBook(book, child, &score)) return false;
        scores[c] = -score;
    }
    return true;
}

bool analyseFromBook(const ScoreBook* book, const Position& p, PositionAnalysis* analysis) {
    int scores[BoardColumns];
    uint8_t playable = 0;
    if (!moveScoresFromBook(book, p, scores, &playable) || !playable) return false;
    *analysis = PositionAnalysis{};
    analysis->score = INT_MIN;
    for (int c = 0; c < BoardColumns; c++)
        if ((playable >> c) & 1) analysis->score = std::max(analysis->score, scores[c]);
    for (int c = 0; c < BoardColumns; c++)
        if ((playable >> c) & 1 && scores[c] == analysis->score) analysis->bestColumns |= static_cast<uint8_t>(1u << c);
    analysis->finished = true;
    return true;
}

std::vector<unsigned char> makeScoreBook(const ScoreBookItem* items, size_t count) {
    std::vector<uint64_t> entries(count);
    size_t deepest = 0;
    for (size_t i = 0; i < count; i++) {
        entries[i] = mixKey(items[i].key) << 8 | static_cast<uint8_t>(static_cast<int8_t>(items[i].score));
        if (positionFromKey(items[i].key).moves == ScoreBookDeepest) deepest++;
    }
    std::sort(entries.begin(), entries.end());
    int bits = 1;
    while (bits < MaxIndexBits && (size_t{1} << bits) * EntriesPerBucket < count) bits++;
    const size_t buckets = size_t{1} << bits, start = indexOffsetEnd(bits);
    std::vector<unsigned char> file(start + count * 8, 0);
    auto* index = reinterpret_cast<uint32_t*>(file.data() + HeaderBytes);
    size_t e = 0;
    for (size_t bucket = 0; bucket <= buckets; bucket++) {
        while (e < count && ((entries[e] >> 8) >> (KeyBits - bits)) < bucket) e++;
        index[bucket] = static_cast<uint32_t>(e);
    }
    memcpy(file.data() + start, entries.data(), count * 8);
    unsigned char* h = file.data();
    memcpy(h, Magic, sizeof Magic);
    const uint32_t header32[] = {FormatVersion, ScoreBookStoredUpTo, ScoreBookDeepest, static_cast<uint32_t>(bits)};
    memcpy(h + 8, header32, sizeof header32);
    const uint64_t header64[] = {count, file.size(), checksum(h + HeaderBytes, file.size() - HeaderBytes), deepest};
    memcpy(h + 24, header64, sizeof header64);
    return file;
}

void useScoreBookFile(const std::string& path, ScoreBookLog log) {
    ProcessBook& p = processBook();
    p.path = path;
    p.log = log;
}

const ScoreBook* processScoreBook() {
    ProcessBook& p = processBook();
    std::call_once(p.opened, [&p] {
        if (p.path.empty()) return;
        std::string why;
        p.book = openScoreBook(p.path, &why);
        if (!p.book && p.log) {
            const std::string line =
                "the score book " + p.path + " is " + why + "; scores before the solver is quick are worked out live";
            p.log(line.c_str());
        }
    });
    return p.book;
}

std::string findScoreBookBesideProgram(const std::string& programFolder) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path folder = programFolder;
    if (folder.empty()) folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error || folder.empty()) return "";
    const fs::path inPlace = folder / ScoreBookFileName,
                   installed = (folder / ".." / "share" / "rowdrop" / ScoreBookFileName).lexically_normal();
    if (fs::is_regular_file(inPlace, error)) return inPlace.string();
    if (fs::is_regular_file(installed, error)) return installed.string();
    // Neither: name the one the program was meant to have, so that the
    // log says what is missing.
    return fs::is_directory(installed.parent_path(), error) ? installed.string() : inPlace.string();
}
