/*
 * Checks how the command line is read and how the usage text and file URLs are built. Two tables
 * of command lines drive the parameterized tests: argvOf turns a row's strings into the array main
 * would get, and argc is taken from the row itself, so the closing null is not counted. One table
 * runs each line through findArgumentValue and then lobbyHostFromArguments, which must give the
 * same value, or the default host when nothing is found. The other asks entryRequest what the line
 * calls for. The last two tests compare gameUsage and fileUrl with fixed texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/about_screen.h"
#include "game/platform/entry.h"

namespace {

// argv as main gets it: the texts, then a null.
std::vector<char*> argvOf(const std::vector<std::string>& args) {
    // The pointers borrow the strings in args, so args must outlive the returned array and stay
    // unchanged. Both tests pass the row's own vector, not a temporary.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// The name becomes the end of the test's name, so it must be unique in its table and hold only
// letters, digits or underscores.
struct ArgumentCase {
    const char* name;
    std::vector<std::string> argv;
    const char* expected;  // null: nothing found
};

class FindArgumentValue : public testing::TestWithParam<ArgumentCase> {};

TEST_P(FindArgumentValue, FindsTheFirstArgumentThatBeginsWithTheOption) {
    const ArgumentCase& c = GetParam();
    std::vector<char*> argv = argvOf(c.argv);
    const int argc = static_cast<int>(c.argv.size());
    const char* value = findArgumentValue(argc, argv.data(), "-host=");
    if (!c.expected) {
        EXPECT_EQ(value, nullptr);
        EXPECT_STREQ(lobbyHostFromArguments(argc, argv.data()), ROWDROP_DEFAULT_LOBBY_HOST);
    } else {
        // An empty value is still a value: "-host=" must give "" and not null, and the lobby host
        // is then empty instead of the default.
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value, c.expected);
        EXPECT_STREQ(lobbyHostFromArguments(argc, argv.data()), c.expected);
    }
}

// The option is matched as a prefix of six characters: "-host==a=b" leaves "=a=b", while
// "--host=no" already differs at its second character. The search starts at argv[0], so even a
// program path can supply the host.
INSTANTIATE_TEST_SUITE_P(
    Table, FindArgumentValue,
    testing::Values(ArgumentCase{"NoOption", {"./rowdrop"}, nullptr}, ArgumentCase{"NoArgumentsAtAll", {}, nullptr},
                    ArgumentCase{"Value", {"./rowdrop", "-host=lobby.example.org"}, "lobby.example.org"},
                    ArgumentCase{"EmptyValue", {"./rowdrop", "-host="}, ""},
                    ArgumentCase{"FirstOfTwoWins", {"./rowdrop", "-host=first", "-host=second"}, "first"},
                    ArgumentCase{"AfterOtherArguments", {"./rowdrop", "-x", "--host=no", "-host=yes"}, "yes"},
                    ArgumentCase{"ShortFormIsNotTheOption", {"./rowdrop", "-h"}, nullptr},
                    ArgumentCase{"WithoutEqualsIsNotTheOption", {"./rowdrop", "-host", "lobby"}, nullptr},
                    ArgumentCase{"CaseMatters", {"./rowdrop", "-HOST=lobby"}, nullptr},
                    ArgumentCase{"ProgramPathItselfCounts", {"-host=from-argv0", "-host=later"}, "from-argv0"},
                    ArgumentCase{"ValueKeepsFurtherEquals", {"./rowdrop", "-host==a=b"}, "=a=b"}),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });

struct RequestCase {
    const char* name;
    std::vector<std::string> argv;
    EntryRequest expected;
};

class EntryRequests : public testing::TestWithParam<RequestCase> {};

TEST_P(EntryRequests, OnlyAWholeHelpOrVersionAfterTheProgramAsksForText) {
    const RequestCase& c = GetParam();
    std::vector<char*> argv = argvOf(c.argv);
    EXPECT_EQ(entryRequest(static_cast<int>(c.argv.size()), argv.data()), c.expected);
}

// Unlike the search for the host, this one skips argv[0]. Help wins even when --version comes
// first, so the first match cannot settle the answer.
INSTANTIATE_TEST_SUITE_P(
    Table, EntryRequests,
    testing::Values(RequestCase{"NoArguments", {"./rowdrop"}, EntryPlay}, RequestCase{"NothingAtAll", {}, EntryPlay},
                    RequestCase{"Help", {"./rowdrop", "--help"}, EntryHelp},
                    RequestCase{"Version", {"./rowdrop", "--version"}, EntryVersion},
                    RequestCase{"AfterTheHost", {"./rowdrop", "-host=lobby", "--version"}, EntryVersion},
                    RequestCase{"HelpWinsOverVersion", {"./rowdrop", "--version", "--help"}, EntryHelp},
                    RequestCase{"ShortFormIsNotHelp", {"./rowdrop", "-h"}, EntryPlay},
                    RequestCase{"HostNamedLikeAnOption", {"./rowdrop", "-host=--help"}, EntryPlay},
                    RequestCase{"LongerWord", {"./rowdrop", "--helpme", "--version=2"}, EntryPlay},
                    RequestCase{"CaseMatters", {"./rowdrop", "--HELP"}, EntryPlay},
                    RequestCase{"ProgramPathDoesNotCount", {"--version"}, EntryPlay}),
    [](const testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST(GameUsage, NamesTheBuildsDefaultHostAndEveryOption) {
    const std::string usage = gameUsage();
    // With a start position of 0, rfind can match only at the very beginning, so this is a
    // starts-with check.
    EXPECT_EQ(usage.rfind("Usage: rowdrop [-host=NAME[:PORT]]\n", 0), 0u) << usage;
    for (const std::string& part :
         {std::string("(default\n                     ") + ROWDROP_DEFAULT_LOBBY_HOST + ", port 42069)\n",
          std::string("\n  --help  "), std::string("\n  --version  "), std::string("exits with code 251")})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
}

TEST(FileUrl, EncodesEveryByteThatCouldChangeTheUrl) {
    EXPECT_EQ(fileUrl("/home/player/rowdrop/LICENSE.enet.txt"), "file:///home/player/rowdrop/LICENSE.enet.txt");
    // A bare '#' would begin a fragment and a bare '?' a query, and a bare '%' would be read as
    // the start of an escape. The slashes stay, as they separate the folders.
    EXPECT_EQ(fileUrl("/tmp/a b/c#d?e%f/LICENSE.enet.txt"), "file:///tmp/a%20b/c%23d%3Fe%25f/LICENSE.enet.txt");
    EXPECT_EQ(fileUrl("/x;$(rm -rf ~)`id`'\"/L"), "file:///x%3B%24%28rm%20-rf%20~%29%60id%60%27%22/L");
    // Bytes above 127 are escaped one by one, so the two UTF-8 bytes of the accented letter give
    // %C3%A9. Where char is signed they are negative and must be taken as unsigned first. The
    // newline needs its leading zero: %0A.
    EXPECT_EQ(fileUrl("/caf\xc3\xa9\n/L"), "file:///caf%C3%A9%0A/L");
}

}  // namespace
