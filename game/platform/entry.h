// The program's entry: the lobby host chosen from the command line.
#pragma once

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
