#include "ai/opening_book.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const BookLine Lines[] = {
#include "ai/opening_book_data.inc"
    {nullptr, 0, 0, false},  // end
};
constexpr size_t LineCount = sizeof Lines / sizeof Lines[0] - 1;

// An entry under the smaller of the position's key and its mirror image's,
// with the reply as seen in that orientation.
struct Entry {
    uint64_t key;
    int8_t column;
    int8_t score;
    bool exact;
};

bool operator<(const Entry& a, uint64_t key) { return a.key < key; }

struct Index {
    std::vector<Entry> entries;

    Index() {
        entries.reserve(LineCount);
        for (size_t i = 0; i < LineCount; i++) {
            const BookLine& line = Lines[i];
            Position p;
            if (parseMoves(line.moves, strlen(line.moves), &p) != MovesValid) continue;
            const CanonicalKey key = canonicalKey(p);
            entries.push_back(Entry{key.key, static_cast<int8_t>(canonicalColumn(line.reply - 1, key.mirrored)),
                                    static_cast<int8_t>(line.score), line.exact});
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    }
};

// Never destroyed: a thinking thread dropped near the end of the process may
// still read it while the process exits.
const Index& bookIndex() {
    static const Index* index = new Index();
    return *index;
}

}  // namespace

bool findBookMove(const Position& position, BookMove* move) {
    const Index& index = bookIndex();
    const CanonicalKey key = canonicalKey(position);
    auto it = std::lower_bound(index.entries.begin(), index.entries.end(), key.key);
    if (it == index.entries.end() || it->key != key.key) return false;
    move->column = canonicalColumn(it->column, key.mirrored);
    move->score = it->score;
    move->exact = it->exact;
    return true;
}

const BookLine* bookLines(size_t* count) {
    *count = LineCount;
    return Lines;
}
