// Arbitrary bytes as rowdrop-lobby's command line (arguments split at each
// zero byte): the parser either accepts and leaves every value in range, or
// refuses with a message and leaves the record as it was, and reads nothing
// past an argument's end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "server/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each argument an exact-size copy, so that any read past its end is
    // caught.
    std::vector<char*> argv = {strdup("rowdrop-lobby")};
    for (size_t at = 0; at <= size;) {
        const uint8_t* end = static_cast<const uint8_t*>(memchr(data + at, 0, size - at));
        const size_t length = (end ? static_cast<size_t>(end - data) : size) - at;
        char* arg = static_cast<char*>(malloc(length + 1));
        memcpy(arg, data + at, length);
        arg[length] = 0;
        argv.push_back(arg);
        at += length + 1;
    }
    LobbyOptions options;
    std::string error;
    const bool accepted = parseLobbyOptions(static_cast<int>(argv.size()), argv.data(), &options, &error);
    if (accepted && !error.empty()) abort();
    if (!accepted && error.empty()) abort();
    if (options.maxPlayers < 1 || options.maxPlayers > LobbyMaxPeers) abort();
    if (options.maxPerAddress < 0 || options.maxPerAddress > LobbyMaxPeers) abort();
    if (options.connectRate < 0 || options.connectRate > LobbyMaxConnectRate) abort();
    if (options.bots.size() > static_cast<size_t>(LobbyMaxBots)) abort();
    for (ComputerLevel level : options.bots)
        if (level >= ComputerLevelCount) abort();
    if (options.botDelayMs < 0 || options.botDelayMs > LobbyMaxBotDelayMs) abort();
    if (options.moveSeconds < 0 || options.moveSeconds > LobbyMaxMoveSeconds) abort();
    const LobbyOptions defaults;
    if (!accepted && (options.port != defaults.port || options.address != defaults.address ||
                      options.maxPlayers != defaults.maxPlayers || options.maxPerAddress != defaults.maxPerAddress ||
                      options.connectRate != defaults.connectRate || options.bots != defaults.bots ||
                      options.botDelayMs != defaults.botDelayMs || options.moveSeconds != defaults.moveSeconds ||
                      options.help != defaults.help))
        abort();
    if (lobbyUsage().find("Usage: rowdrop-lobby") != 0) abort();
    for (char* arg : argv) free(arg);
    return 0;
}
