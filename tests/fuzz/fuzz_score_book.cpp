// A score book file from arbitrary bytes: either the bytes themselves, or a
// well-made book of positions the input names whose header the input then
// changes (the header's fields lie outside the checksum, so a lie there gets
// past it). Opening never reads outside the file and either refuses the
// file or gives a book whose every lookup and search stays inside it; a book
// whose header was left alone finds every position it was made of.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "ai/score_book.h"
#include "rules/position.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// A legal position up to the book's depth from the input's columns.
Position positionFrom(FuzzInput* in) {
    Position p;
    const int coins = in->byte() % (ScoreBookDeepest + 1);
    for (int i = 0; i < coins; i++) {
        const int column = in->byte() % BoardColumns;
        if (!canPlayColumn(p, column) || isWinningColumn(p, column)) break;
        playColumn(&p, column);
    }
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_score_book." + std::to_string(getpid());
    FuzzInput in{data, size};
    std::vector<unsigned char> file;
    std::vector<ScoreBookItem> items;
    std::vector<Position> positions;
    bool headerChanged = false;
    if (in.byte() & 1) {
        const int count = in.byte();
        for (int i = 0; i < count; i++) {
            const Position p = positionFrom(&in);
            const uint64_t key = canonicalKey(p).key;
            if (std::any_of(items.begin(), items.end(), [&](const ScoreBookItem& x) { return x.key == key; })) continue;
            items.push_back(ScoreBookItem{key, static_cast<int8_t>(in.byte())});
            positions.push_back(p);
        }
        file = makeScoreBook(items.data(), items.size());
        for (int changes = in.byte() % 4; changes > 0; changes--) {
            const size_t at = 8 + in.byte() % 56;
            if (at >= 40 && at < 48) continue;  // the checksum itself
            const uint8_t value = in.byte();
            headerChanged |= file[at] != value;
            file[at] = value;
        }
    } else {
        file.assign(data + in.at, data + size);
        headerChanged = true;
    }
    // A plain write: flushing to the disk on every run would slow the
    // fuzzer a hundredfold.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::string why;
    ScoreBook* book = openScoreBook(path, &why);
    if (!book && why.empty()) abort();
    if (!book && !headerChanged) abort();  // a book as made must open
    for (size_t i = 0; i < positions.size(); i++) {
        int score = 0;
        const bool found = lookUpScoreBook(book, positions[i], &score);
        const bool stored = positions[i].moves <= ScoreBookStoredUpTo || positions[i].moves == ScoreBookDeepest;
        if (!headerChanged && found != stored) abort();
        if (!headerChanged && found && score != items[i].score) abort();
        scoreFromBook(book, positions[i], &score);
    }
    for (int i = 0; i < 4 && in.more(); i++) {
        int score = 0;
        PositionAnalysis a;
        const Position p = positionFrom(&in);
        scoreFromBook(book, p, &score);
        analyseFromBook(book, p, &a);
    }
    closeScoreBook(book);
    return 0;
}
