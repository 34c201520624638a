#include "game/platform/entry.h"

#include <cstring>

#ifndef ROWDROP_DEFAULT_LOBBY_HOST
#error "ROWDROP_DEFAULT_LOBBY_HOST comes from the build (a CMake cache variable)"
#endif

const char* lobbyHost = ROWDROP_DEFAULT_LOBBY_HOST;

const char* findArgumentValue(int argc, char** argv, const char* option) {
    const size_t length = std::strlen(option);
    for (int i = 0; i < argc; i++)
        if (argv[i] && std::strncmp(argv[i], option, length) == 0) return argv[i] + length;
    return nullptr;
}

const char* lobbyHostFromArguments(int argc, char** argv) {
    const char* host = findArgumentValue(argc, argv, "-host=");
    return host ? host : ROWDROP_DEFAULT_LOBBY_HOST;
}
