// The real rowdrop-solve and rowdrop-book programs: lines from standard
// input and from arguments, invalid lines, exit codes, the full board; a
// book written, checked against the solver and resumed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ai/solver.h"
#include "rules/position.h"
#include "tests/ai/oracle.h"
#include "tests/ai/positions.h"
#include "tests/support/process.h"

namespace {

std::string solvePath() { return testEnv("ROWDROP_RUN_DIR", "build/run") + "/rowdrop-solve"; }

// rowdrop-solve reading input on standard input.
ChildResult solveInput(const std::string& dir, const std::string& input) {
    const std::string file = dir + "/input";
    writeFile(file, input);
    return runChild({"/bin/sh", "-c", "exec \"$0\" < \"$1\"", solvePath(), file}, {}, 120);
}

// Late positions and what the oracle makes of them.
const char* const Positions[] = {
    "2663354622336764764713127442",
    "453432575523543653441362271277",
    "672326235213616556644131131437542",
    "714517544447165331667561177545266333",
};

std::string expectedLine(const std::string& moves) {
    const OracleResult r = oracleSolve(moves);
    return moves + " " + std::to_string(r.score) + " " + r.bestColumns;
}

class SolveTool : public ::testing::Test {
protected:
    void SetUp() override { dir = makeTempDir("rowdrop-solve"); }
    void TearDown() override { removeTree(dir); }
    std::string dir;
};

TEST_F(SolveTool, AnswersArgumentsOnePerLine) {
    std::vector<std::string> argv = {solvePath()};
    std::string expect;
    for (const char* p : Positions) {
        argv.push_back(p);
        expect += expectedLine(p) + "\n";
    }
    const ChildResult r = runChild(argv, {}, 120);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, expect);
}

TEST_F(SolveTool, ReadsStandardInputAndGoesOnAfterInvalidLines) {
    const std::string full = drawnGameMoves();
    const std::string input = std::string(Positions[0]) + "\n" +  // valid
                              "4453x\n" +                         // a letter
                              "44 53\n" +                         // a space
                              "0\n" +                             // a digit out of range
                              "1111111\n" +                       // a seventh coin in column 1
                              "1212121\n" +                       // red has won
                              "12121217\n" +                      // and something after the win
                              Positions[1] + "\r\n" +             // a Windows line ending
                              full + "\n" +                       // the full board
                              full.substr(0, 41) +                // the last move, no newline
                              "";
    const ChildResult r = solveInput(dir, input);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::string expect = expectedLine(Positions[0]) + "\n" +
                               "4453x invalid\n"
                               "44 53 invalid\n"
                               "0 invalid\n"
                               "1111111 invalid\n"
                               "1212121 invalid\n"
                               "12121217 invalid\n" +
                               expectedLine(Positions[1]) + "\n" + full + " 0 -\n" + full.substr(0, 41) + " 0 " +
                               full[41] + "\n";
    EXPECT_EQ(r.out, expect);
}

TEST_F(SolveTool, ExitCodeSaysWhetherAnyLineWasInvalid) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{Positions[2]}, 0},
        {{Positions[2], "9"}, 1},
        {{"9", Positions[2]}, 1},
        {{"--bogus"}, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {solvePath()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ChildResult r = runChild(argv, {}, 120);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back();
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), static_cast<long>(c.args.size()));
    }
    const ChildResult empty = solveInput(dir, "");
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, "");
}

TEST_F(SolveTool, HelpSaysHowToUseIt) {
    const ChildResult r = runChild({solvePath(), "--help"}, {}, 20);
    EXPECT_EQ(r.exitCode, 0);
    for (const char* words : {"4453", "standard input", "invalid", "Exit code", "1 when any", "-", "--version"})
        EXPECT_NE(r.out.find(words), std::string::npos) << words;
}

// The book of the positions after a late opening, blue's and red's, then
// that book checked move by move against the solver, then the run again:
// nothing to add.
TEST_F(SolveTool, BookToolWritesResumableCorrectBooks) {
    // Red to move in a drawn position: the replies up to the depth (blue's at
    // 15 and 17 coins; red's at 14, 16 and 18), and beyond it where the live
    // solve is slow (a small limit, so that some are).
    const std::string from = "35536555356444";
    struct Case {
        const char* side;
        std::vector<std::string> options;
        const char* header;  // how the file begins
        int toMove;          // coins modulo 2 in every position of the book
        int upToDepth;       // positions the book holds up to the depth
    };
    const Case cases[] = {
        {"blue", {"--depth", "17"}, "// Blue's replies", 1, 39},
        {"red", {"--red", "--depth", "18"}, "// Red's replies", 0, 13},
    };
    for (const Case& c : cases) {
        const std::string book = dir + "/" + c.side + ".inc";
        std::vector<std::string> argv = {ROWDROP_BOOK_TOOL, "--from",     from, "--live-limit",
                                         "30000",           "--table-mb", "16"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.push_back(book);
        const ChildResult first = runChild(argv, {}, 280);
        ASSERT_EQ(first.exitCode, 0) << first.err;
        const std::string text = readFile(book);
        EXPECT_EQ(text.rfind(c.header, 0), 0u) << text.substr(0, 200);
        Solver solver;
        initSolver(&solver, size_t{16} << 20);
        std::istringstream lines(text);
        std::string line;
        int entries = 0;
        while (std::getline(lines, line)) {
            if (line.rfind("//", 0) == 0) continue;
            char moves[64];
            int reply = 0, score = 0;
            char exact[8] = {};
            ASSERT_EQ(sscanf(line.c_str(), "{\"%63[1-7]\", %d, %d, %7[a-z]}", moves, &reply, &score, exact), 4) << line;
            Position p;
            ASSERT_EQ(parseMoves(moves, strlen(moves), &p), MovesValid) << line;
            EXPECT_EQ(p.moves % 2, c.toMove) << c.side << " to move: " << line;
            EXPECT_EQ(std::string(moves).rfind(from, 0), 0u) << line;
            EXPECT_STREQ(exact, "true") << line;
            const PositionAnalysis a = analysePosition(&solver, p);
            EXPECT_EQ(a.score, score) << line;
            EXPECT_TRUE(a.bestColumns & (1u << (reply - 1))) << line;
            entries++;
        }
        EXPECT_GT(entries, c.upToDepth) << c.side << ": more than the positions up to the depth";
        EXPECT_NE(first.err.find("done"), std::string::npos);

        const ChildResult again = runChild(argv, {}, 120);
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(readFile(book), text) << "a finished book gains nothing on a second run";
        EXPECT_NE(again.err.find(std::to_string(entries) + " positions in the book"), std::string::npos) << again.err;
    }
    // One file never holds both sides' replies.
    const std::string blue = readFile(dir + "/blue.inc");
    const ChildResult mixed = runChild({ROWDROP_BOOK_TOOL, "--red", "--from", from, dir + "/blue.inc"}, {}, 60);
    EXPECT_EQ(mixed.exitCode, 2);
    EXPECT_NE(mixed.err.find("holds blue's replies"), std::string::npos) << mixed.err;
    EXPECT_EQ(readFile(dir + "/blue.inc"), blue);
}

// Red's book begins with the empty board, a line with no columns at all in
// both files: a resumed run must count it as done (working it out again
// takes minutes).
TEST_F(SolveTool, BookToolReadsTheEmptyBoardBack) {
    const std::string book = dir + "/red.inc";
    writeFile(book,
              "// Red's replies\n"
              "{\"\", 4, 1, true},\n"
              "{\"44\", 4, 1, true},\n");
    writeFile(book + ".work",
              "book  353.700 869710810\n"
              "book 44 0.300 1000\n"
              "quick 4444 0.100 5000\n");
    const ChildResult r = runChild({ROWDROP_BOOK_TOOL, "--red", "--summary", book}, {}, 60);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("2 positions in the book, 1 found quick live; 354 s"), std::string::npos) << r.err;
}

}  // namespace
