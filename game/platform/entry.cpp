/*
 * Reads the command line and holds the help text. The two option readers differ: findArgumentValue
 * matches the beginning of an argument and hands back what follows, while entryRequest wants the
 * whole argument to be equal. Neither changes or copies argv, so a host taken from it stays a
 * pointer into it.
 */
#include "game/platform/entry.h"

#include <cstring>

#include "protocol/messages.h"

#ifndef ROWDROP_DEFAULT_LOBBY_HOST
#error "ROWDROP_DEFAULT_LOBBY_HOST comes from the build (a CMake cache variable)"
#endif

const char* lobbyHost = ROWDROP_DEFAULT_LOBBY_HOST;

const char* findArgumentValue(int argc, char** argv, const char* option) {
    const size_t length = std::strlen(option);
    // The first match wins. For "-host=abc" and the option "-host=", length is 6 and the result
    // points at "abc".
    for (int i = 0; i < argc; i++)
        if (argv[i] && std::strncmp(argv[i], option, length) == 0) return argv[i] + length;
    return nullptr;
}

const char* lobbyHostFromArguments(int argc, char** argv) {
    const char* host = findArgumentValue(argc, argv, "-host=");
    // A bare "-host=" gives an empty string, not null, so it is returned as it is and the default
    // is not used.
    return host ? host : ROWDROP_DEFAULT_LOBBY_HOST;
}

EntryRequest entryRequest(int argc, char** argv) {
    EntryRequest request = EntryPlay;
    for (int i = 1; i < argc; i++) {
        if (!argv[i]) continue;
        // Help returns at once while the version is only remembered, so "--version --help" still
        // answers with the help.
        if (std::strcmp(argv[i], "--help") == 0) return EntryHelp;
        if (std::strcmp(argv[i], "--version") == 0) request = EntryVersion;
    }
    return request;
}

// The manual page is made from this text (help2man): an option is a line
// that begins with two spaces and a dash.
std::string gameUsage() {
    return "Usage: rowdrop [-host=NAME[:PORT]]\n"
           "Rowdrop, four in a row: two players at one window, one against the\n"
           "computer, or players online through a lobby server.\n"
           "\n"
           "  -host=NAME[:PORT]  the lobby server the online game connects to (default\n"
           "                     " +
           std::string(ROWDROP_DEFAULT_LOBBY_HOST) + ", port " + std::to_string(LobbyPort) +
           ")\n"
           "  --help             show this text and exit\n"
           "  --version          show the program's name and version and exit\n"
           "\n"
           "Run from a folder that holds its pictures, as build/run/ does, the game\n"
           "reads everything there and keeps its \"settings\" and \"keybinds\" files\n"
           "there. Installed, it reads the folder ../share/rowdrop beside its program\n"
           "and keeps the two files in $XDG_DATA_HOME/rowdrop, or\n"
           "~/.local/share/rowdrop.\n"
           "\n"
           "The game needs a display: without one (neither DISPLAY nor\n"
           "WAYLAND_DISPLAY set, or a display that cannot be opened) it says so and\n"
           "exits with code 251, unless SDL_VIDEODRIVER names a video driver.\n";
}
