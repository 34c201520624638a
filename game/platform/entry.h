// The program's entry: the lobby host chosen from the command line, and
// what --help and --version ask for instead of a game.
#pragma once
#include <cstdint>
#include <string>

// The lobby server's host name for this run: the -host= value, else the
// build's default. Set by main before the engine starts and read for the
// whole run.
extern const char* lobbyHost;

// The rest of the first argument (argv[0] included) that begins with the
// whole option text, byte for byte; may be empty. Null when no argument
// begins with it. Points into argv.
const char* findArgumentValue(int argc, char** argv, const char* option);

// The -host= value among the arguments, or the build's default host.
const char* lobbyHostFromArguments(int argc, char** argv);

// What a start asks for: the game, or a text on standard output in its place.
enum EntryRequest : uint8_t { EntryPlay, EntryHelp, EntryVersion };

// An argument after the program's path that is exactly "--help" or
// "--version" asks for that text (--help when both are there); anything
// else is the game's, as it always was.
EntryRequest entryRequest(int argc, char** argv);

// The text of --help, naming the build's default host.
std::string gameUsage();
