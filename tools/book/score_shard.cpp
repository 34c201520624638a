/*
 * Turns one run of scores into a file image and back. Both directions work out the run from the
 * order and the shard's index: writeShard builds header and scores in memory and hands them to
 * writeFileWhole, and readShard compares the header with what the same order gives. The field
 * offsets are literal numbers in both functions, so a layout change has to be made in both, with a
 * new FormatVersion.
 */
#include "tools/book/score_shard.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/common/file_set.h"

namespace {

constexpr char Magic[8] = {'R', 'D', 'S', 'C', 'O', 'R', 'E', 'S'};
constexpr uint32_t FormatVersion = 1;

// Shifting puts the lowest byte first whatever the machine's own byte order: 0x0102 becomes 02 01
// 00 00.
void put32(unsigned char* at, uint32_t v) {
    for (int i = 0; i < 4; i++) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put64(unsigned char* at, uint64_t v) {
    for (int i = 0; i < 8; i++) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t get32(const unsigned char* at) {
    uint32_t v = 0;
    // Without the cast a byte of 0x80 or more, shifted by 24, would reach the sign bit of an int.
    for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return v;
}
uint64_t get64(const unsigned char* at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; i++) v |= static_cast<uint64_t>(at[i]) << (8 * i);
    return v;
}

uint64_t keysChecksum(const ScoreOrder& order, const ShardRange& range) {
    return checksumWords(order.keys.data() + range.first, range.count);
}

}  // namespace

std::string shardFileName(size_t index) {
    char name[32];
    snprintf(name, sizeof name, "shard-%03zu.scores", index);
    return name;
}

bool writeShard(const std::string& dir, const ScoreOrder& order, const ScoreShard& shard) {
    const ShardRange range = shardRange(order, shard.index);
    if (shard.scores.size() != range.count) {
        // No system call has failed here, so errno is set by hand for the caller's message.
        errno = EINVAL;
        return false;
    }
    unsigned char header[ShardHeaderBytes] = {};
    memcpy(header, Magic, sizeof Magic);
    put32(header + 8, FormatVersion);
    put32(header + 12, static_cast<uint32_t>(shard.index));
    put32(header + 16, static_cast<uint32_t>(shardCount(order)));
    put32(header + 20, static_cast<uint32_t>(range.count));
    put64(header + 24, range.first);
    put64(header + 32, keysChecksum(order, range));
    put64(header + 40, checksumBytes(shard.scores.data(), shard.scores.size()));
    put64(header + 48, shard.processorMs);
    put64(header + 56, shard.nodes);

    std::vector<unsigned char> file(header, header + sizeof header);
    file.insert(file.end(), shard.scores.begin(), shard.scores.end());
    return writeFileWhole(dir + "/" + shardFileName(shard.index), file.data(), file.size());
}

bool readShard(const std::string& dir, const ScoreOrder& order, size_t index, ScoreShard* shard, std::string* why) {
    std::ifstream in(dir + "/" + shardFileName(index), std::ios::binary);
    if (!in) {
        *why = "missing";
        return false;
    }
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const ShardRange range = shardRange(order, index);
    // Comes before any header field is read, and keeps the copy of the scores in bounds: a run of
    // 100 positions needs exactly 164 bytes.
    if (bytes.size() != ShardHeaderBytes + range.count) {
        *why = "its size is not that of the shard";
        return false;
    }
    const unsigned char* h = bytes.data();
    if (memcmp(h, Magic, sizeof Magic) != 0 || get32(h + 8) != FormatVersion) {
        *why = "not a shard of this format";
        return false;
    }
    // A file renamed to another shard's name fails on the index, one from a different listing on
    // the counts or the keys.
    if (get32(h + 12) != index || get32(h + 16) != shardCount(order) || get32(h + 20) != range.count ||
        get64(h + 24) != range.first || get64(h + 32) != keysChecksum(order, range)) {
        *why = "written for other positions";
        return false;
    }
    // The caller's shard is changed from here on, even when the checksum then fails, so its
    // contents count only after true.
    shard->index = index;
    shard->scores.assign(reinterpret_cast<const int8_t*>(h + ShardHeaderBytes),
                         reinterpret_cast<const int8_t*>(h + ShardHeaderBytes) + range.count);
    if (get64(h + 40) != checksumBytes(shard->scores.data(), shard->scores.size())) {
        *why = "its scores do not match their checksum";
        return false;
    }
    shard->processorMs = get64(h + 48);
    shard->nodes = get64(h + 56);
    return true;
}
