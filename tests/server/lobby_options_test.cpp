// rowdrop-lobby's command line read by parseLobbyOptions itself: what each
// accepted line leaves in the options record, and that a refused line leaves
// the record exactly as it was, whichever option it fails on and whatever it
// read before. (lobby_server_test runs the real process on bad lines for the
// exit code and the text.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/options.h"

namespace {

// Every field of the record, so that records compare whole.
std::string describe(const LobbyOptions& o) {
    // Records are compared through this text alone, so a field left out of it could differ without
    // a test failing; a new option needs its place here too.
    std::string text = "port " + std::to_string(o.port) + ", address \"" + o.address + "\", max-players " +
                       std::to_string(o.maxPlayers) + ", max-per-address " + std::to_string(o.maxPerAddress) +
                       ", connect-rate " + std::to_string(o.connectRate) + ", bots [";
    // The levels are written in list order, one entry each, so lists that differ in length or
    // order give different texts.
    for (ComputerLevel level : o.bots) text += std::string(computerLevelName(level)) + " ";
    text += "], bot-delay " + std::to_string(o.botDelayMs) + ", move-time " + std::to_string(o.moveSeconds) +
            ", help " + std::to_string(o.help) + ", version " + std::to_string(o.version);
    return text;
}

// Runs the parser on args as main would, with the program's name put in front as argv[0], and
// passes its result, record and error straight through.
bool parse(const std::vector<std::string>& args, LobbyOptions* o, std::string* error) {
    // The parser is given pointers to writable characters, which the const args can't supply, so
    // it works on copies that live until the call returns.
    std::vector<std::string> owned = {"rowdrop-lobby"};
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken only once owned is complete, because growing it could move the
    // strings; the loop goes by reference so that they point into owned and not at a temporary.
    for (std::string& a : owned) argv.push_back(a.data());
    return parseLobbyOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

// The defaults with only the move time changed, so a case using it also checks that no other field
// moved.
LobbyOptions withMoveTime(int seconds) {
    LobbyOptions o;
    o.moveSeconds = seconds;
    return o;
}

struct AcceptedCase {
    std::vector<std::string> args;
    LobbyOptions expected;
};

TEST(LobbyOptions, AcceptedLinesAndTheRecordTheyLeave) {
    LobbyOptions many;
    many.port = 0;
    many.address = "::1";
    many.maxPlayers = 5;
    many.maxPerAddress = 0;
    many.connectRate = 7;
    // The line below spells these "easy,Perfect": case doesn't matter, and the order given is
    // kept.
    many.bots = {ComputerEasy, ComputerPerfect};
    many.botDelayMs = 0;
    many.moveSeconds = 2;
    LobbyOptions help;
    help.help = true;
    LobbyOptions version;
    version.version = true;
    // Neither flag ends the reading: "--version --help" sets both, and a port read before
    // --version stays in the record.
    LobbyOptions both = help;
    both.version = true;
    LobbyOptions versionOnPort = version;
    versionOnPort.port = 5;
    // Values come both as the next argument and after "=", the move time is tried at both ends of
    // its range, and a repeated option keeps its last value (5, then 6, leaves 6).
    const AcceptedCase cases[] = {
        {{}, LobbyOptions{}},
        {{"--move-time", "0"}, withMoveTime(0)},
        {{"--move-time=3600"}, withMoveTime(3600)},
        {{"--move-time", "1"}, withMoveTime(1)},
        {{"--move-time", "5", "--move-time=6"}, withMoveTime(6)},
        {{"--port", "0", "--address", "::1", "--max-players=5", "--max-per-address", "0", "--connect-rate", "7",
          "--bots", "easy,Perfect", "--bot-delay=0", "--move-time", "2"},
         many},
        {{"--help"}, help},
        {{"--version"}, version},
        {{"--port", "5", "--version"}, versionOnPort},
        {{"--version", "--help"}, both},
    };
    // The empty line's case compares defaults with defaults, so it can't notice a changed default;
    // this pins the number itself.
    EXPECT_EQ(LobbyOptions{}.moveSeconds, 180);
    for (const AcceptedCase& c : cases) {
        const std::string line = testing::PrintToString(c.args);
        LobbyOptions o;
        std::string error;
        EXPECT_TRUE(parse(c.args, &o, &error)) << line;
        EXPECT_EQ(error, "") << line;
        EXPECT_EQ(describe(o), describe(c.expected)) << line;
    }
}

// The error is the whole message the parser gives, compared exactly, without the program's name in
// front.
struct RefusedCase {
    std::vector<std::string> args;
    const char* error;
};

TEST(LobbyOptions, ARefusedLineLeavesTheRecordAsItWas) {
    // One level more than the 16 allowed.
    const std::string seventeen =
        "easy,easy,easy,easy,easy,easy,easy,easy,easy,easy,easy,easy,easy,easy,easy,easy,easy";
    const RefusedCase cases[] = {
        {{"--move-time", "3601"}, "--move-time takes a number from 0 to 3600, not \"3601\""},
        {{"--move-time=-1"}, "--move-time takes a number from 0 to 3600, not \"-1\""},
        {{"--move-time", "1.5"}, "--move-time takes a number from 0 to 3600, not \"1.5\""},
        {{"--move-time", "abc"}, "--move-time takes a number from 0 to 3600, not \"abc\""},
        {{"--move-time="}, "--move-time takes a number from 0 to 3600, not \"\""},
        {{"--move-time"}, "--move-time needs a value"},
        // Whatever was read before the error stays out of the record...
        {{"--move-time", "9", "--port", "5", "--bots", seventeen}, "--bots takes at most 16 levels, not 17"},
        {{"--bots", "hard", "--max-players", "0"}, "--max-players takes a number from 1 to 4095, not \"0\""},
        {{"--address", "elsewhere", "--bot-delay", "7", "--colour"}, "unknown option --colour"},
        {{"--help", "--connect-rate", "3", "--max-per-address"}, "--max-per-address needs a value"},
        // ...and so does a list refused after it was read in full.
        {{"--bots", seventeen}, "--bots takes at most 16 levels, not 17"},
        {{"--bots", "easy,medium,expert"}, "--bots: unknown level \"expert\" (easy, medium, hard or perfect)"},
    };
    // A record that differs from the defaults everywhere.
    LobbyOptions before;
    std::string error;
    // The cases below mean nothing without this record, hence the ASSERT. Starting from other
    // values than the defaults also exposes a parser that resets the record when it fails.
    ASSERT_TRUE(parse({"--port", "4000", "--address", "127.0.0.1", "--max-players", "9", "--max-per-address", "3",
                       "--connect-rate", "4", "--bots", "medium,medium", "--bot-delay", "20", "--move-time", "60"},
                      &before, &error))
        << error;
    for (const RefusedCase& c : cases) {
        const std::string line = testing::PrintToString(c.args);
        // Each case gets its own copy, so a change leaking from one can't affect the next.
        LobbyOptions o = before;
        // Otherwise the message of the case before could pass for this one's.
        error.clear();
        EXPECT_FALSE(parse(c.args, &o, &error)) << line;
        EXPECT_EQ(error, c.error) << line;
        // For "--move-time 9 --port 5" with seventeen bots, the text must still say port 4000 and
        // move-time 60; for the line starting with --help, it must still say help 0.
        EXPECT_EQ(describe(o), describe(before)) << line;
    }
}

}  // namespace
