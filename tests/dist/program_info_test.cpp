// --version and --help of the three programs as a packager or a user at a
// terminal meets them: each program alone in a folder of its own (none of
// the game's files beside it), no display, an empty home folder. They
// answer on standard output, end with 0, and leave nothing behind; what
// they did before these options existed, they still do.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

// The exit code of a start without a display (FatalNoDisplay, -5).
const int NoDisplayExit = 251;

const char* const Programs[] = {"rowdrop", "rowdrop-lobby", "rowdrop-solve"};

bool folderEmpty(const std::string& folder) { return fs::is_empty(folder); }

class ProgramInfo : public testing::Test {
protected:
    void SetUp() override {
        programs = makeTempDir("rowdrop-programs");
        home = makeTempDir("rowdrop-home");
        work = makeTempDir("rowdrop-work");
        for (const char* name : Programs) fs::copy_file(testEnv("ROWDROP_RUN_DIR") + "/" + name, programs + "/" + name);
    }
    void TearDown() override {
        for (const std::string& folder : {programs, home, work}) removeTree(folder);
    }

    ChildResult run(const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> argv = {programs + "/" + program};
        argv.insert(argv.end(), args.begin(), args.end());
        return runChild(argv, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "HOME=" + home, "XDG_DATA_HOME="},
                        60, work);
    }
    void expectNothingLeftBehind() {
        EXPECT_TRUE(folderEmpty(home));
        EXPECT_TRUE(folderEmpty(work));
        EXPECT_EQ(std::distance(fs::directory_iterator(programs), fs::directory_iterator()), 3);
    }

    std::string programs, home, work;
};

TEST_F(ProgramInfo, VersionNamesTheProgramAndTheProjectsVersion) {
    for (const char* program : Programs) {
        SCOPED_TRACE(program);
        const ChildResult r = run(program, {"--version"});
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, std::string(program) + " " + ROWDROP_VERSION + "\n");
        EXPECT_EQ(r.err, "");
    }
    expectNothingLeftBehind();
}

TEST_F(ProgramInfo, HelpShowsTheUsageAndWinsOverVersion) {
    for (const char* program : Programs) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--help"}, std::vector<std::string>{"--version", "--help"}}) {
            SCOPED_TRACE(std::string(program) + " " + testing::PrintToString(args));
            const ChildResult r = run(program, args);
            EXPECT_TRUE(r.exited);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.out.rfind(std::string("Usage: ") + program + " ", 0), 0u) << r.out;
            for (const char* option : {"\n  --help ", "\n  --version "})
                EXPECT_NE(r.out.find(option), std::string::npos) << option;
            EXPECT_EQ(r.err, "");
        }
    }
    expectNothingLeftBehind();
}

// Anything that is not exactly one of the two words is what it was before.
TEST_F(ProgramInfo, OtherWordsKeepTheirOldMeaning) {
    const std::string noDisplay = "rowdrop: no display available: neither DISPLAY nor WAYLAND_DISPLAY is set.";
    struct Case {
        const char* program;
        std::vector<std::string> args;
        int code;
        std::string out, errStart;
    } cases[] = {
        {"rowdrop", {"-host=--version"}, NoDisplayExit, "", noDisplay},
        {"rowdrop", {"--versions", "-h"}, NoDisplayExit, "", noDisplay},
        {"rowdrop-lobby", {"--versions"}, 2, "", "rowdrop-lobby: unknown option --versions\n"},
        {"rowdrop-solve", {"--versions"}, 1, "--versions invalid\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + testing::PrintToString(c.args));
        const ChildResult r = run(c.program, c.args);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, c.code) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
    }
}

}  // namespace
