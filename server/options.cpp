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
    "  --max-per-address N\n"
    "                    most connections from one address, established or in\n"
    "                    their handshake, 0 to %d (default %d; 0: no limit)\n"
    "  --connect-rate R  new connections one address may ask for a second, R at\n"
    "                    once at most, 0 to %d (default %d; 0: no limit)\n"
    "  --help            show this text\n"
    "\n"
    "Connection requests over a limit are dropped unanswered. At most a quarter\n"
    "of --max-players may be in their handshake at once (with a per-address\n"
    "limit, at most half of them from one address); a handshake not done\n"
    "within %d seconds is given up.\n"
    "\n"
    "Logs one line per event on standard output. SIGINT or SIGTERM disconnects\n"
    "every player and exits with code 0.\n";

std::string lobbyUsage() {
    char text[sizeof UsageFormat + 8 * 16];  // room for eight numbers in place of their %d
    snprintf(text, sizeof text, UsageFormat, LobbyPort, LobbyMaxPeers, LobbyDefaultMaxPlayers, LobbyMaxPeers,
             AdmissionDefaultMaxPerAddress, LobbyMaxConnectRate, AdmissionDefaultConnectRate,
             AdmissionHandshakeSeconds);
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

// The options that take a number, and the numbers they take.
struct NumberOption {
    const char* name;
    long min, max;
};
static const NumberOption NumberOptions[] = {
    {"--port", 0, LobbyPortMax},
    {"--max-players", 1, LobbyMaxPeers},
    {"--max-per-address", 0, LobbyMaxPeers},
    {"--connect-rate", 0, LobbyMaxConnectRate},
};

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
        const NumberOption* number = nullptr;
        for (const NumberOption& n : NumberOptions)
            if (arg == n.name) number = &n;
        if (!number && arg != "--address") {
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
        if (!number) {
            if (value.empty()) {
                *error = "--address needs a value";
                return false;
            }
            o->address = value;
            continue;
        }
        long n = 0;
        if (!readNumber(value.c_str(), number->min, number->max, &n)) {
            *error = arg + " takes a number from " + std::to_string(number->min) + " to " +
                     std::to_string(number->max) + ", not \"" + value + "\"";
            return false;
        }
        if (arg == "--port") o->port = static_cast<uint16_t>(n);
        else if (arg == "--max-players") o->maxPlayers = static_cast<int>(n);
        else if (arg == "--max-per-address") o->maxPerAddress = static_cast<int>(n);
        else o->connectRate = static_cast<int>(n);
    }
    return true;
}
