// scripts/check-layout, run as a program: on the repository itself, and on
// small trees of its own that break one rule each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

// Runs the layout checker as a child process and judges it by its exit code and what it prints.
// Without an argument it has to pass on the repository; given a folder it checks the files below
// that one. For those runs a Tree writes a few small source files to disk, its root goes to the
// checker as the argument, and its destructor removes them again, so the Tree has to outlive the
// run.
std::string checker() { return testEnv("ROWDROP_SOURCE_DIR") + "/scripts/check-layout"; }

// A tree of files (path, text) under a fresh folder.
struct Tree {
    std::string root = makeTempDir("layout");
    explicit Tree(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [path, text] : files) {
            const std::string full = root + "/" + path;
            const std::string folder = full.substr(0, full.rfind('/'));
            // With -p, mkdir makes missing parents and accepts a folder that an earlier file of
            // the same tree already made.
            runChild({"/bin/mkdir", "-p", folder});
            writeFile(full, text);
        }
    }
    ~Tree() { removeTree(root); }
};

TEST(CheckLayoutTest, TheRepositoryKeepsEveryRule) {
    const ChildResult r = runChild({checker()});
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The exit code alone would also pass for a checker that ended early without a word, so its
    // closing sentence has to be there too.
    EXPECT_NE(r.out.find("keep the layout's rules"), std::string::npos) << r.out;
}

struct Broken {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string expected;  // a line of the report
};

TEST(CheckLayoutTest, EachBrokenRuleIsNamedWithItsFileAndLine) {
    const std::string board = "#pragma once\n";
    // Where a case is about a forbidden direction, the included header is part of the tree,
    // because an include with no file behind it is reported as a fault of its own. The line in the
    // report counts blank and comment lines: the first case has its include after a blank line,
    // hence 3. The cycle case closes only when files are grouped into modules: a.cpp reaches b.h,
    // and b_internal.h, counted as part of b, reaches a.h.
    const std::vector<Broken> cases = {
        {"the rules reach up into the game",
         {{"rules/board.h", board},
          {"game/ui/look.h", "#pragma once\n"},
          {"rules/board.cpp", "#include \"rules/board.h\"\n\n#include \"game/ui/look.h\"\n"}},
         "rules/board.cpp:3: includes \"game/ui/look.h\": rules/ includes nothing outside itself"},
        {"the server includes the engine",
         {{"engine/ui/box.h", "#pragma once\n"}, {"server/lobby.cpp", "#include \"engine/ui/box.h\"\n"}},
         "server/lobby.cpp:1: includes \"engine/ui/box.h\": server/ includes only rules/, ai/, protocol/"},
        {"the engine includes the game",
         {{"game/main_menu.h", "#pragma once\n"}, {"engine/core/frame.cpp", "// x\n#include \"game/main_menu.h\"\n"}},
         "engine/core/frame.cpp:2: includes \"game/main_menu.h\": the engine includes only engine/base/, "
         "engine/core/, engine/ui/, engine/audio/"},
        {"the game includes a tool",
         {{"tools/sound/synth.h", "#pragma once\n"}, {"game/board/sounds.cpp", "#include \"tools/sound/synth.h\"\n"}},
         "game/board/sounds.cpp:1: includes \"tools/sound/synth.h\": game/ includes only engine/, rules/, ai/, "
         "protocol/"},
        {"the computer opponent includes the protocol",
         {{"protocol/messages.h", "#pragma once\n"},
          {"ai/solver.h", "#pragma once\n#include \"protocol/messages.h\"\n"}},
         "ai/solver.h:2: includes \"protocol/messages.h\": ai/ includes only rules/"},
        {"an include by a path that is no file",
         {{"rules/board.cpp", "#include \"board.h\"\n"}},
         "rules/board.cpp:1: \"board.h\" is not a file"},
        {"two modules of the game include each other",
         {{"game/local/a.h", "#pragma once\n"},
          {"game/local/b.h", "#pragma once\n"},
          {"game/local/a.cpp", "#include \"game/local/a.h\"\n#include \"game/local/b.h\"\n"},
          {"game/local/b_internal.h", "#pragma once\n#include \"game/local/a.h\"\n"},
          {"game/local/b.cpp", "#include \"game/local/b_internal.h\"\n"}},
         "include cycle between modules game/local/a, game/local/b"},
    };
    for (const Broken& c : cases) {
        const Tree tree(c.files);
        const ChildResult r = runChild({checker(), tree.root});
        ASSERT_TRUE(r.exited) << c.what << r.err;
        // Exactly 1 is asked for, so a checker that ends with some other failure code does not
        // count as having found the broken rule.
        EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.out;
        // A search for part of the output: the report may hold other lines around the expected
        // one.
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.what << "\n" << r.out;
    }
}

// The counterpart of the broken cases, so that a checker refusing too much fails as well: tools
// may include the game though not the other way round, tests may reach into tools and server, and
// an include in angle brackets is not held to the table.
TEST(CheckLayoutTest, WhatTheTableAllowsPasses) {
    const Tree tree({{"rules/board.h", "#pragma once\n"},
                     {"ai/solver.h", "#pragma once\n#include \"rules/board.h\"\n"},
                     {"server/bots.cpp", "#include \"ai/solver.h\"\n#include <enet/enet.h>\n"},
                     {"game/ui/look.h", "#pragma once\n#include \"rules/board.h\"\n"},
                     {"tools/art/art.h", "#pragma once\n#include \"game/ui/look.h\"\n"},
                     {"tests/tools/art_test.cpp", "#include \"tools/art/art.h\"\n#include \"server/bots.cpp\"\n"},
                     // An engine module and its internal header reaching each other is no cycle.
                     {"engine/ui/box.h", "#pragma once\n#include \"engine/ui/box_internal.h\"\n"},
                     {"engine/ui/box_internal.h", "#pragma once\n#include \"engine/ui/box.h\"\n"}});
    const ChildResult r = runChild({checker(), tree.root});
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.out;
}

}  // namespace
