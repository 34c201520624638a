// The score book: its file read back, its search below the deepest coins
// against the solver, and damaged, truncated and missing files refused with
// a reason. The books used here are made in the test from positions the
// solver works out, so that they hold exactly what the test knows.
#include "ai/score_book.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/solver.h"
#include "tests/ai/positions.h"
#include "tools/common/file_set.h"

namespace fs = std::filesystem;

namespace {

struct TempFolder {
    fs::path path;
    TempFolder() {
        char name[] = "/tmp/score_book_test.XXXXXX";
        path = mkdtemp(name);
    }
    ~TempFolder() { fs::remove_all(path); }
};

std::vector<unsigned char> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every position the book stores under root: the deepest positions that
// follow it, and root itself when it is shallow enough to be stored.
// Positions where the side to move wins at once, or whose game is over, are
// never stored.
void collectDeepest(const Position& p, std::map<uint64_t, Position>* out) {
    if (p.moves == ScoreBookDeepest) {
        if (!canWinNow(p)) out->emplace(canonicalKey(p).key, p);
        return;
    }
    for (int c = 0; c < BoardColumns; c++) {
        if (!canPlayColumn(p, c) || isWinningColumn(p, c)) continue;
        Position child = p;
        playColumn(&child, c);
        collectDeepest(child, out);
    }
}

struct BookFixture : ::testing::Test {
    TempFolder folder;
    Solver solver;
    std::vector<ScoreBookItem> items;
    void SetUp() override { initSolver(&solver, size_t{16} << 20); }

    int solve(const Position& p) { return solvePosition(&solver, p).score; }
    // Stores every deepest position under root, scored by the solver.
    void storeUnder(const std::string& root) {
        std::map<uint64_t, Position> deepest;
        collectDeepest(parsed(root), &deepest);
        for (const auto& [key, p] : deepest) items.push_back(ScoreBookItem{key, solve(p)});
    }
    std::string write(const std::string& name = "scores.book") {
        const std::string path = (folder.path / name).string();
        const std::vector<unsigned char> bytes = makeScoreBook(items.data(), items.size());
        EXPECT_TRUE(writeFileWhole(path, bytes.data(), bytes.size()));
        return path;
    }
    ScoreBook* open(const std::string& path) {
        std::string why;
        ScoreBook* book = openScoreBook(path, &why);
        EXPECT_NE(book, nullptr) << why;
        return book;
    }
};

// The positions below the deepest coins that the tests ask the book for,
// each with the deepest positions it needs stored: 9 to 11 coins, with full
// columns, with a win at once for either side, with the next coin forced.
struct BelowCase {
    const char* root;  // the deepest positions under it are stored
    const char* note;
};
const BelowCase BelowCases[] = {
    {"444444135", "9 coins and on, column 4 full"},
    {"434343212", "9 coins, the mover wins at once (and blue threatens)"},
    {"1111112222", "10 coins and on, columns 1 and 2 full"},
    {"7541143525", "10 coins, the mover must block blue's one threat"},
    {"4444765551", "10 coins and on"},
    {"12345676543", "11 coins"},
};

TEST_F(BookFixture, EveryPositionBelowTheDeepestScoresAsTheSolverSays) {
    for (const BelowCase& c : BelowCases) storeUnder(c.root);
    ScoreBook* book = open(write());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(scoreBookSize(book), items.size());
    EXPECT_EQ(scoreBookDeepestSize(book), items.size());
    for (const BelowCase& c : BelowCases) {
        SCOPED_TRACE(std::string(c.root) + ": " + c.note);
        // The root and every position between it and the deepest coins.
        std::function<void(const Position&)> check = [&](const Position& p) {
            if (p.moves >= ScoreBookDeepest) return;
            int score = 0;
            ASSERT_TRUE(scoreFromBook(book, p, &score)) << p.moves << " coins";
            EXPECT_EQ(score, solve(p)) << p.moves << " coins";
            int scores[BoardColumns];
            uint8_t playable = 0;
            ASSERT_TRUE(moveScoresFromBook(book, p, scores, &playable));
            for (int col = 0; col < BoardColumns; col++) {
                EXPECT_EQ((playable >> col) & 1, canPlayColumn(p, col) ? 1 : 0);
                if (!canPlayColumn(p, col)) continue;
                Position child = p;
                playColumn(&child, col);
                const int expected = isWinningColumn(p, col) ? maxScore(p) : -solve(child);
                EXPECT_EQ(scores[col], expected) << "column " << col + 1;
                if (!isWinningColumn(p, col) && p.moves < ScoreBookDeepest - 2) check(child);
            }
        };
        check(parsed(c.root));
    }
    closeScoreBook(book);
}

TEST_F(BookFixture, StoredPositionsAreFoundWithTheirMirrorImagesAndNothingElse) {
    // Shallow positions are stored as they are; a made-up score shows that
    // the book answers from the file, not from a search.
    const Position early = parsed("3"), other = parsed("2");
    items.push_back(ScoreBookItem{canonicalKey(early).key, -7});
    storeUnder("4444765551");
    ScoreBook* book = open(write());
    ASSERT_NE(book, nullptr);
    int score = 0;
    EXPECT_TRUE(lookUpScoreBook(book, early, &score));
    EXPECT_EQ(score, -7);
    EXPECT_TRUE(lookUpScoreBook(book, parsed("5"), &score)) << "the mirror image of 3";
    EXPECT_EQ(score, -7);
    EXPECT_FALSE(lookUpScoreBook(book, other, &score));
    EXPECT_FALSE(scoreFromBook(book, other, &score)) << "nothing under 2 is stored";
    // A position on from the deepest coins is the solver's.
    Position deep = parsed("444476555141");
    playColumn(&deep, 0);
    ASSERT_EQ(deep.moves, ScoreBookDeepest + 1);
    EXPECT_FALSE(scoreFromBook(book, deep, &score));
    EXPECT_FALSE(scoreFromBook(nullptr, early, &score));
    closeScoreBook(book);
}

TEST_F(BookFixture, OneDeepestPositionMissingLeavesWhatNeedsItUnknown) {
    storeUnder("4444765551");
    // Drop the deepest position after 2 then 3, which 4444765551's score
    // needs, and nothing else does.
    const uint64_t gone = canonicalKey(parsed("444476555123")).key;
    std::erase_if(items, [&](const ScoreBookItem& i) { return i.key == gone; });
    ScoreBook* book = open(write());
    ASSERT_NE(book, nullptr);
    int score = 0;
    EXPECT_FALSE(scoreFromBook(book, parsed("44447655512"), &score));
    EXPECT_FALSE(scoreFromBook(book, parsed("4444765551"), &score));
    EXPECT_TRUE(scoreFromBook(book, parsed("44447655513"), &score));
    EXPECT_EQ(score, solve(parsed("44447655513")));
    closeScoreBook(book);
}

TEST_F(BookFixture, DamagedTruncatedAndMissingFilesAreRefusedWithAReason) {
    storeUnder("4444765551");
    const std::string good = write();
    const std::vector<unsigned char> bytes = readBytes(good);
    ASSERT_GT(bytes.size(), 200u);

    struct Damage {
        const char* name;
        std::function<void(std::vector<unsigned char>*)> apply;
        const char* reason;  // a word of why
    };
    const Damage damages[] = {
        {"empty", [](auto* b) { b->clear(); }, "shorter than its header"},
        {"header cut", [](auto* b) { b->resize(40); }, "shorter than its header"},
        {"last entry cut", [](auto* b) { b->resize(b->size() - 3); }, "size"},
        {"a byte more", [](auto* b) { b->push_back(0); }, "size"},
        {"another file", [](auto* b) { (*b)[0] = 'X'; }, "not a score book"},
        {"newer format", [](auto* b) { (*b)[8] = 2; }, "format"},
        {"another depth", [](auto* b) { (*b)[16] = 13; }, "depth"},
        {"an entry's score changed", [](auto* b) { (*b)[b->size() - 8] ^= 1; }, "checksum"},
        {"the index changed", [](auto* b) { (*b)[70] ^= 0x40; }, "checksum"},
        {"the count lies", [](auto* b) { (*b)[24] ^= 1; }, "size"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::vector<unsigned char> damaged = bytes;
        d.apply(&damaged);
        const fs::path path = folder.path / "damaged.book";
        writeBytes(path, damaged);
        std::string why;
        ScoreBook* book = openScoreBook(path.string(), &why);
        EXPECT_EQ(book, nullptr);
        EXPECT_NE(why.find(d.reason), std::string::npos) << why;
        closeScoreBook(book);
    }
    std::string why;
    EXPECT_EQ(openScoreBook((folder.path / "none.book").string(), &why), nullptr);
    EXPECT_EQ(why, "missing");
    EXPECT_EQ(openScoreBook(folder.path.string(), &why), nullptr) << "a folder";
}

TEST_F(BookFixture, AWriteThatFailsLeavesTheOldBookWhole) {
    storeUnder("4444765551");
    const std::string path = write();
    const std::vector<unsigned char> before = readBytes(path);
    // The temporary file cannot be made where a folder of its name stands.
    fs::create_directory(path + ".tmp");
    const std::vector<unsigned char> smaller = makeScoreBook(items.data(), 1);
    EXPECT_FALSE(writeFileWhole(path, smaller.data(), smaller.size()));
    EXPECT_EQ(readBytes(path), before);
    ScoreBook* book = open(path);
    EXPECT_EQ(scoreBookSize(book), items.size());
    closeScoreBook(book);
}

// The book the build assembled from the shards in the repository: a sample
// of what it holds against the solver and against itself (a stored score is
// what its children give), and once it is whole, its positions with 8 coins
// against John Tromp's published table of them.
TEST(RunFolderBook, AgreesWithTheSolverAndThePublishedEightCoinTable) {
    const std::string path = std::getenv("ROWDROP_RUN_DIR") + std::string("/") + ScoreBookFileName;
    std::string why;
    ScoreBook* book = openScoreBook(path, &why);
    ASSERT_NE(book, nullptr) << path << ": " << why;
    Solver solver;
    initSolver(&solver, size_t{16} << 20);
    // Random games down to 10 to 12 coins: what the book answers must be
    // the solver's score. A book of few shards answers few of them.
    int answered = 0;
    for (const std::string& moves : randomGames(300, ScoreBookDeepest, 7)) {
        for (size_t coins : {size_t{10}, size_t{11}, size_t{12}}) {
            const Position p = parsed(moves.substr(0, coins));
            int score = 0;
            if (canWinNow(p) || !scoreFromBook(book, p, &score)) continue;
            EXPECT_EQ(score, solvePosition(&solver, p).score) << moves.substr(0, coins);
            if (++answered == 12) break;
        }
        if (answered == 12) break;
    }
    // A stored position with fewer coins scores what its children in the
    // book give it: the assembling's negamax, checked one coin at a time.
    int checked = 0;
    for (const std::string& moves : randomGames(300, ScoreBookStoredUpTo, 11)) {
        for (size_t coins = 1; coins <= moves.size(); coins++) {
            const Position p = parsed(moves.substr(0, coins));
            int stored = 0;
            if (!lookUpScoreBook(book, p, &stored)) continue;
            struct Context {
                const ScoreBook* book;
                bool unknown = false;
            } context{book};
            const int fromChildren = scoreFromNextCoins(
                p, -BoardCells, BoardCells,
                [](void* c, const Position& child, int, int) {
                    auto* x = static_cast<Context*>(c);
                    int score = 0;
                    if (scoreFromBook(x->book, child, &score)) return score;
                    x->unknown = true;
                    return NoBookScore;
                },
                &context);
            if (context.unknown) continue;
            EXPECT_EQ(stored, fromChildren) << moves.substr(0, coins);
            checked++;
        }
    }
    std::printf("%d answers checked against the solver, %d stored scores against their children\n", answered, checked);
    if (scoreBookDeepestSize(book) < ScoreBookWholeDeepest) {
        std::printf("the book holds %zu of %zu positions with %d coins: the published table waits for all\n",
                    scoreBookDeepestSize(book), ScoreBookWholeDeepest, ScoreBookDeepest);
        closeScoreBook(book);
        return;
    }
    // Every position with 8 coins, neither side able to win at once, mirror
    // images once, by its outcome for the side to move.
    std::map<uint64_t, Position> eight;
    std::set<uint64_t> seen;
    std::function<void(const Position&)> walk = [&](const Position& p) {
        if (!seen.insert(canonicalKey(p).key).second) return;
        if (p.moves == 8) {
            if (!canWinNow(p) && !(opponentWinningCells(p) & possibleCells(p))) eight.emplace(canonicalKey(p).key, p);
            return;
        }
        for (int c = 0; c < BoardColumns; c++) {
            if (!canPlayColumn(p, c) || isWinningColumn(p, c)) continue;
            Position child = p;
            playColumn(&child, c);
            walk(child);
        }
    };
    walk(Position{});
    int won = 0, drawn = 0, lost = 0;
    for (const auto& [key, p] : eight) {
        int score = 0;
        ASSERT_TRUE(lookUpScoreBook(book, p, &score));
        (score > 0 ? won : score == 0 ? drawn : lost)++;
    }
    EXPECT_EQ(eight.size(), 67557u);
    EXPECT_EQ(won, 44473);
    EXPECT_EQ(drawn, 6449);
    EXPECT_EQ(lost, 16635);
    closeScoreBook(book);
}

TEST(ScoreBookBesideProgram, TheRunFolderFirstThenTheInstalledTree) {
    TempFolder t;
    const fs::path run = t.path / "run", installedBin = t.path / "usr" / "bin",
                   shared = t.path / "usr" / "share" / "rowdrop";
    fs::create_directories(run / "rd");
    fs::create_directories(installedBin);
    fs::create_directories(shared / "rd");
    // Neither holds the book: the one each was meant to have.
    EXPECT_EQ(findScoreBookBesideProgram(run.string()), (run / ScoreBookFileName).string());
    EXPECT_EQ(findScoreBookBesideProgram(installedBin.string()), (shared / ScoreBookFileName).string());
    std::ofstream(run / ScoreBookFileName) << "x";
    std::ofstream(shared / ScoreBookFileName) << "x";
    EXPECT_EQ(findScoreBookBesideProgram(run.string()), (run / ScoreBookFileName).string());
    EXPECT_EQ(findScoreBookBesideProgram(installedBin.string()), (shared / ScoreBookFileName).string());
}

}  // namespace
