// The score book's tools as programs: rowdrop-book working out shards,
// stopped and resumed, with cut and foreign shards worked out again, then
// assembling them into a book; rowdrop-solve answering from a book beside
// it, and from the solver alone, saying why, when the book is damaged or
// missing.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ai/score_book.h"
#include "ai/solver.h"
#include "rules/position.h"
#include "tests/ai/oracle.h"
#include "tests/ai/positions.h"
#include "tests/support/process.h"
#include "tools/book/score_order.h"
#include "tools/book/score_shard.h"
#include "tools/common/file_set.h"

namespace fs = std::filesystem;

namespace {

// A trial of a few dozen positions under a 10-coin opening, in shards of 4.
const char* const TrialRoot = "4444765551";
constexpr size_t TrialShardSize = 4;

std::vector<std::string> trialArgs(const std::string& mode, const std::string& dir) {
    // Two positions of each shard solved again is check enough here.
    return {ROWDROP_BOOK_TOOL,
            mode,
            dir,
            "--from",
            TrialRoot,
            "--shard-size",
            std::to_string(TrialShardSize),
            "--table-mb",
            "2",
            "--threads",
            "2",
            "--check",
            "2"};
}

class ScoreTool : public ::testing::Test {
protected:
    void SetUp() override { dir = makeTempDir("rowdrop-score"); }
    void TearDown() override { removeTree(dir); }
    std::string dir;
};

TEST_F(ScoreTool, ShardsResumeAndOnlyWholeOnesAreTaken) {
    const ScoreOrder order = listScorePositions(parsed(TrialRoot), TrialShardSize);
    const size_t shards = shardCount(order);
    ASSERT_GE(shards, 8u);
    const std::string shardDir = dir + "/shards";
    fs::create_directory(shardDir);

    // Three shards, then stop.
    std::vector<std::string> args = trialArgs("--scores", shardDir);
    args.insert(args.end(), {"--shards", "3"});
    const ChildResult first = runChild(args, {}, 120);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    size_t present = 0;
    for (size_t s = 0; s < shards; s++) present += fileExists(shardDir + "/" + shardFileName(s));
    EXPECT_EQ(present, 3u);

    // Killed at whatever moment: a later run finds only whole shards.
    Child killed;
    ASSERT_TRUE(killed.start(trialArgs("--scores", shardDir)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    killed.signal(SIGKILL);
    killed.wait(10);

    // A shard cut short, a temporary file left by a write that never
    // finished, and a shard of another trial under a name of this one.
    std::string cut;
    size_t cutIndex = 0;
    for (size_t s = 0; s < shards && cut.empty(); s++)
        if (fileExists(shardDir + "/" + shardFileName(s))) {
            cutIndex = s;
            cut = shardDir + "/" + shardFileName(s);
        }
    ASSERT_FALSE(cut.empty());
    const std::string whole = readFile(cut);
    writeFile(cut, whole.substr(0, whole.size() - 1));
    size_t tmpIndex = (cutIndex + 1) % shards;
    writeFile(shardDir + "/" + shardFileName(tmpIndex) + ".tmp", whole.substr(0, 20));
    const std::string otherDir = dir + "/other";
    fs::create_directory(otherDir);
    const ChildResult other = runChild({ROWDROP_BOOK_TOOL, "--scores", otherDir, "--from", "4444765552", "--shard-size",
                                        std::to_string(TrialShardSize), "--shards", "1", "--table-mb", "2"},
                                       {}, 120);
    ASSERT_EQ(other.exitCode, 0) << other.err;
    const size_t foreignIndex = (cutIndex + 2) % shards;
    for (const auto& e : fs::directory_iterator(otherDir))
        fs::copy_file(e.path(), shardDir + "/" + shardFileName(foreignIndex), fs::copy_options::overwrite_existing);

    const ChildResult resumed = runChild(trialArgs("--scores", shardDir), {}, 240);
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_NE(resumed.err.find(shardFileName(cutIndex) + ": its size"), std::string::npos) << resumed.err;
    EXPECT_NE(resumed.err.find(shardFileName(foreignIndex) + ": written for other positions"), std::string::npos)
        << resumed.err;
    EXPECT_FALSE(fileExists(shardDir + "/" + shardFileName(tmpIndex) + ".tmp"));

    // Every shard whole, and every score the solver's.
    Solver solver;
    initSolver(&solver, size_t{16} << 20);
    for (size_t s = 0; s < shards; s++) {
        ScoreShard shard;
        std::string why;
        ASSERT_TRUE(readShard(shardDir, order, s, &shard, &why)) << shardFileName(s) << ": " << why;
        const ShardRange range = shardRange(order, s);
        for (size_t i = 0; i < range.count; i++) {
            const Position p = positionFromKey(order.keys[range.first + i]);
            EXPECT_EQ(shard.scores[i], solvePosition(&solver, p).score) << shardFileName(s) << " position " << i;
        }
    }
    const ChildResult done = runChild(trialArgs("--scores", shardDir), {}, 60);
    EXPECT_NE(done.err.find(std::to_string(shards) + " of " + std::to_string(shards) + " shards done"),
              std::string::npos)
        << done.err;

    // Assembled, the shards answer the opening and everything after it.
    const std::string bookFile = dir + "/scores.book";
    std::vector<std::string> assemble = {
        ROWDROP_BOOK_TOOL, "--assemble", shardDir,       bookFile,
        "--from",          TrialRoot,    "--shard-size", std::to_string(TrialShardSize)};
    const ChildResult made = runChild(assemble, {}, 60);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::string why;
    ScoreBook* book = openScoreBook(bookFile, &why);
    ASSERT_NE(book, nullptr) << why;
    EXPECT_EQ(scoreBookDeepestSize(book), order.keys.size());
    int score = 0;
    ASSERT_TRUE(scoreFromBook(book, parsed(TrialRoot), &score));
    EXPECT_EQ(score, solvePosition(&solver, parsed(TrialRoot)).score);
    closeScoreBook(book);
}

// rowdrop-solve copied into a folder of its own, with what the test puts
// beside it.
class SolveBesideBook : public ScoreTool {
protected:
    void SetUp() override {
        ScoreTool::SetUp();
        solve = dir + "/rowdrop-solve";
        fs::copy_file(testEnv("ROWDROP_RUN_DIR", "build/run") + "/rowdrop-solve", solve);
        fs::create_directory(dir + "/rd");
    }
    // A book whose scores of the first coins are made up, so that an answer
    // from it cannot be mistaken for one from the solver.
    void writeMadeUpBook() {
        std::vector<ScoreBookItem> items;
        for (int c = 0; c < BoardColumns; c++) {
            Position p;
            playColumn(&p, c);
            items.push_back(ScoreBookItem{canonicalKey(p).key, c == 3 ? -3 : 4});
        }
        const std::vector<unsigned char> bytes = makeScoreBook(items.data(), items.size());
        ASSERT_TRUE(writeFileWhole(dir + "/" + ScoreBookFileName, bytes.data(), bytes.size()));
    }
    std::string solve;
};

// Late positions, which the solver answers at once either way.
const char* const Late[] = {"2663354622336764764713127442", "453432575523543653441362271277"};

std::string oracleLine(const std::string& moves) {
    const OracleResult r = oracleSolve(moves);
    return moves + " " + std::to_string(r.score) + " " + r.bestColumns + "\n";
}

TEST_F(SolveBesideBook, TheEmptyBoardIsAnsweredFromTheBook) {
    writeMadeUpBook();
    const ChildResult r = runChild({solve, "", Late[0]}, {}, 60);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, " 3 4\n" + oracleLine(Late[0]));
    EXPECT_EQ(r.err, "");
}

TEST_F(SolveBesideBook, ADamagedOrMissingBookIsSaidOnceAndTheSolverAnswers) {
    struct Case {
        const char* name;
        bool damage;  // a book with one byte changed; else none at all
        const char* says;
    };
    for (const Case& c :
         {Case{"damaged", true, "is damaged (its checksum does not match)"}, Case{"missing", false, "is missing"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + ScoreBookFileName;
        fs::remove(path);
        if (c.damage) {
            writeMadeUpBook();
            std::string bytes = readFile(path);
            bytes[bytes.size() - 8] ^= 1;
            writeFile(path, bytes);
        }
        const ChildResult r = runChild({solve, Late[0], Late[1]}, {}, 60);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, oracleLine(Late[0]) + oracleLine(Late[1]));
        EXPECT_EQ(r.err, "rowdrop-solve: the score book " + path + " " + c.says +
                             "; scores before the solver is quick are worked out live\n");
    }
}

}  // namespace
