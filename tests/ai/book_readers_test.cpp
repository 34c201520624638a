// What reads the process's score book: the analyser's column scores and
// Perfect's moves, answered from the book without the solver. The book is
// made here, before any test, from the positions of one opening that the
// solver works out, and named as the process's book as a program does.
// Built for ThreadSanitizer too (the analyser's threads read the book).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ai/analyser.h"
#include "ai/computer_player.h"
#include "ai/score_book.h"
#include "ai/solver.h"
#include "tests/ai/positions.h"
#include "tools/common/file_set.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Every position the book needs for the opening and what follows it.
const char* const Opening = "4444765551";

// One solver for the whole run: the 16 MiB table is set up on the first call and kept, so the
// scores worked out for the book also speed up the expected values in the tests.
Solver& testSolver() {
    static Solver solver;
    if (!solver.table) initSolver(&solver, size_t{16} << 20);
    return solver;
}
int solve(const Position& p) { return solvePosition(&testSolver(), p).score; }

// Filled by the callback given to useScoreBookFile, which captures nothing and so needs a global;
// the last test expects it to stay empty.
std::vector<std::string> bookLog;

// Builds the book once for the whole program: SetUp collects and solves the positions, writes them
// to a folder named after the process id, so that concurrent runs do not share it, and names the
// file as the process's book. TearDown removes the folder.
class BookEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("book_readers_test." + std::to_string(getpid()));
        fs::create_directories(folder);
        std::map<uint64_t, int> deepest;
        // Move orders that reach the same canonicalKey collapse into one entry, and the items come
        // out in ascending key order.
        std::function<void(const Position&)> collect = [&](const Position& p) {
            // The recursion stops at ScoreBookDeepest coins, so only positions of exactly that
            // depth are stored, and of those only the ones without an immediate win.
            if (p.moves == ScoreBookDeepest) {
                if (!canWinNow(p)) deepest.emplace(canonicalKey(p).key, solve(p));
                return;
            }
            for (int c = 0; c < BoardColumns; c++) {
                if (!canPlayColumn(p, c) || isWinningColumn(p, c)) continue;
                Position child = p;
                playColumn(&child, c);
                collect(child);
            }
        };
        collect(parsed(Opening));
        std::vector<ScoreBookItem> items;
        for (const auto& [key, score] : deepest) items.push_back(ScoreBookItem{key, score});
        const std::vector<unsigned char> bytes = makeScoreBook(items.data(), items.size());
        const std::string path = (folder / "scores.book").string();
        ASSERT_TRUE(writeFileWhole(path, bytes.data(), bytes.size()));
        useScoreBookFile(path, [](const char* line) { bookLog.push_back(line); });
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};
// Registered during static initialisation, so SetUp runs before the first test; googletest owns
// the object and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new BookEnvironment);

TEST(BookReaders, TheAnalyserAnswersTheOpeningFromTheBookWithoutTheSolver) {
    ASSERT_NE(processScoreBook(), nullptr) << (bookLog.empty() ? "" : bookLog[0]);
    Analyser analyser;
    analyser.tableBytes = SolverMinTableBytes;
    // Work ahead on the rows one move on could run the solver and spoil the zero count checked at
    // the end.
    analyser.workAhead = false;
    // The opening, and a position one coin on.
    for (const char* moves : {Opening, "44447655514"}) {
        SCOPED_TRACE(moves);
        const Position p = parsed(moves);
        const AnalysisWish wishes[] = {{p, AnalysisColumns}, {p, AnalysisScore}};
        wishAnalysis(&analyser, wishes, 2);
        ColumnScores scores;
        for (int i = 0; i < 20000; i++) {
            scores = columnScoresNow(&analyser, p);
            if (columnScoresComplete(scores)) break;
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(columnScoresComplete(scores));
        for (int c = 0; c < BoardColumns; c++) {
            if (!canPlayColumn(p, c)) {
                EXPECT_EQ(scores.states[c], ColumnScoreFull);
                continue;
            }
            Position child = p;
            playColumn(&child, c);
            // A child is scored for the opponent, hence the sign: a child worth 3 makes its column
            // worth -3. A winning column ends the game, so its child is never solved.
            EXPECT_EQ(scores.scores[c], isWinningColumn(p, c) ? maxScore(p) : -solve(child)) << "column " << c + 1;
        }
        int score = 0;
        ASSERT_TRUE(positionScoreNow(&analyser, p, &score));
        EXPECT_EQ(score, solve(p));
    }
    // The analyser serves both positions, so this count covers both; the expected scores come from
    // testSolver and do not add to it.
    EXPECT_EQ(analyserSearched(&analyser), 0u) << "the solver searched";
}

TEST(BookReaders, PerfectPlaysTheBooksBestMoveAtOnce) {
    for (const char* moves : {Opening, "44447655511", "44447655517"}) {
        SCOPED_TRACE(moves);
        const Position p = parsed(moves);
        Solver solver;
        // A fresh solver for each position, so that its node count can only come from this one
        // move.
        initSolver(&solver, SolverMinTableBytes);
        const ComputerMove m = chooseComputerMove(&solver, p, ComputerPerfect, 1);
        EXPECT_TRUE(m.fromBook);
        EXPECT_TRUE(m.finished);
        EXPECT_EQ(m.scoreKind, ScoreExact);
        EXPECT_EQ(m.score, solve(p));
        EXPECT_EQ(solver.nodes, 0u) << "the solver searched";
        ASSERT_GE(m.column, 0);
        Position after = p;
        const bool wins = isWinningColumn(p, m.column);
        playColumn(&after, m.column);
        // Whichever column was chosen must itself be worth the reported score, so any of several
        // equally good moves passes.
        EXPECT_EQ(wins ? maxScore(p) : -solve(after), m.score) << "column " << m.column + 1;
    }
    // The message is evaluated only on failure, when the log has at least one line, so indexing it
    // needs no check for empty here.
    EXPECT_TRUE(bookLog.empty()) << bookLog[0];
}

}  // namespace
