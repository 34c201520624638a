#include "server/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

constexpr long LobbyPortMax = std::numeric_limits<uint16_t>::max();

static const char UsageFormat[] =
    "Usage: rowdrop-lobby [options]\n"
    "The Rowdrop lobby server: players meet, invite each other and play\n"
    "four-in-a-row matches that the server referees.\n"
    "\n"
    "  --port N          UDP port to listen on (default %d; 0 picks a free one)\n"
    "  --address A       address or host name to listen on (default: any)\n"
    "  --max-players N   most players connected at once, 1 to %d (default %d)\n"
    "  --help            show this text\n"
    "\n"
    "Logs one line per event on standard output. SIGINT or SIGTERM disconnects\n"
    "every player and exits with code 0.\n";

std::string lobbyUsage() {
    char text[sizeof UsageFormat + 3 * 16];  // room for three numbers in place of their %d
    snprintf(text, sizeof text, UsageFormat, LobbyPort, LobbyMaxPeers, LobbyDefaultMaxPlayers);
    return text;
}

static bool readNumber(const char* text, long min, long max, long* out) {
    if (!*text) return false;
    char* end = nullptr;
    errno = 0;
    const long v = strtol(text, &end, 10);
    if (*end || errno || v < min || v > max) return false;
    *out = v;
    return true;
}

bool parseLobbyOptions(int argc, char** argv, LobbyOptions* o, std::string* error) {
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i], value;
        const size_t eq = arg.find('=');
        bool hasValue = false;
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        if (arg == "--help" || arg == "-h") {
            o->help = true;
            continue;
        }
        if (arg != "--port" && arg != "--address" && arg != "--max-players") {
            *error = "unknown option " + arg;
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        long n = 0;
        if (arg == "--port") {
            if (!readNumber(value.c_str(), 0, LobbyPortMax, &n)) {
                *error = "--port takes a number from 0 to " + std::to_string(LobbyPortMax) + ", not \"" + value + "\"";
                return false;
            }
            o->port = static_cast<uint16_t>(n);
        } else if (arg == "--max-players") {
            if (!readNumber(value.c_str(), 1, LobbyMaxPeers, &n)) {
                *error = "--max-players takes a number from 1 to " + std::to_string(LobbyMaxPeers) + ", not \"" +
                         value + "\"";
                return false;
            }
            o->maxPlayers = static_cast<int>(n);
        } else {
            if (value.empty()) {
                *error = "--address needs a value";
                return false;
            }
            o->address = value;
        }
    }
    return true;
}
