// A shard file of the score book from arbitrary bytes, read back for a small
// trial order: reading never reads outside the file, and a shard it takes
// holds exactly one score for each position of its range. A shard that
// rowdrop-book wrote, with one byte of it changed, is never taken.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rules/position.h"
#include "tests/fuzz/fuzz_input.h"
#include "tools/book/score_order.h"
#include "tools/book/score_shard.h"
#include "tools/common/file_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        const std::string d = "/tmp/fuzz_score_shard." + std::to_string(getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    static const ScoreOrder order = [] {
        Position root;
        for (char c : std::string("4444765551")) playColumn(&root, c - '1');
        return listScorePositions(root, 4);
    }();
    FuzzInput in{data, size};
    const size_t index = in.byte() % shardCount(order);
    const std::string path = dir + "/" + shardFileName(index);
    std::vector<unsigned char> file;
    bool written = false;
    if (in.byte() & 1) {
        // A shard as written, then one byte changed (or none).
        ScoreShard shard;
        shard.index = index;
        for (size_t i = 0; i < shardRange(order, index).count; i++)
            shard.scores.push_back(static_cast<int8_t>(in.byte()));
        if (!writeShard(dir, order, shard)) abort();
        std::string why;
        ScoreShard back;
        if (!readShard(dir, order, index, &back, &why) || back.scores != shard.scores) abort();
        FILE* f = fopen(path.c_str(), "rb");
        file.resize(ShardHeaderBytes + shard.scores.size());
        if (!f || fread(file.data(), 1, file.size(), f) != file.size()) abort();
        fclose(f);
        const size_t at = in.byte() % file.size();
        const uint8_t flip = in.byte();
        file[at] ^= flip;
        written = flip != 0;
        // The figures of what the shard cost are not checked: a change
        // there is no fault.
        if (at >= 48 && at < 64) written = false;
    } else {
        file.assign(data + in.at, data + size);
    }
    // A plain write: flushing to the disk on every run would slow the
    // fuzzer a hundredfold.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    ScoreShard shard;
    std::string why;
    if (readShard(dir, order, index, &shard, &why)) {
        if (written) abort();
        if (shard.scores.size() != shardRange(order, index).count) abort();
    } else if (why.empty()) {
        abort();
    }
    return 0;
}
