/*
 * Turns the command line into a LobbyOptions and builds the usage text. readOptions walks the
 * arguments once, finds the range of a numeric option in NumberOptions, hands a --bots list to
 * readLevels, and stops at the first error with a message. parseLobbyOptions runs it on a copy
 * that replaces the caller's options only on success. The usage and the --bots errors both take
 * their level names from levelList, so they show the same set.
 */
#include "server/options.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

// Bounds --port to 65535, so the later cast to uint16_t loses nothing.
constexpr long LobbyPortMax = std::numeric_limits<uint16_t>::max();

// A printf format: its conversions must keep the order and types of the arguments in lobbyUsage,
// and a literal percent sign would have to be doubled.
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
    "  --bots LIST       computer players to add, one for each level in LIST\n"
    "                    (%s, separated by commas, at\n"
    "                    most %d; default: none)\n"
    "  --bot-delay MS    the computer players' pause before they accept an\n"
    "                    invitation and before each move, 0 to %d milliseconds\n"
    "                    (default %d)\n"
    "  --move-time SECONDS\n"
    "                    how long the player to move may take over one move, 0\n"
    "                    to %d seconds (default %d; 0: no limit); the player who\n"
    "                    takes longer loses the match\n"
    "  --help            show this text\n"
    "  --version         show the program's name and version\n"
    "\n"
    "Connection requests over a limit are dropped unanswered. At most a quarter\n"
    "of --max-players may be in their handshake at once (with a per-address\n"
    "limit, at most half of them from one address); a handshake not done\n"
    "within %d seconds is given up.\n"
    "\n"
    "Computer players join before anyone connects, so they hold the lowest ids.\n"
    "They never invite anyone; a free one accepts every invitation, one match\n"
    "at a time, and plays blue. They take no place of --max-players.\n"
    "\n"
    "Logs one line per event on standard output. SIGINT or SIGTERM disconnects\n"
    "every player and exits with code 0.\n";

// "easy, medium, hard or perfect".
static std::string levelList() {
    std::string list;
    for (int i = 0; i < ComputerLevelCount; i++) {
        // The last separator differs: with four levels, i = 1 and 2 put a comma and i = 3 puts
        // "or".
        if (i) list += i + 1 < ComputerLevelCount ? ", " : " or ";
        // tolower is undefined for negative values other than EOF, which a plain char can hold,
        // hence the cast to unsigned char first.
        for (const char* c = computerLevelName(static_cast<ComputerLevel>(i)); *c; c++)
            list += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return list;
}

std::string lobbyUsage() {
    const std::string levels = levelList();
    char text[sizeof UsageFormat + 14 * 16 + 64];  // room for fourteen numbers and the levels in place of their %
    snprintf(text, sizeof text, UsageFormat, LobbyPort, LobbyMaxPeers, LobbyDefaultMaxPlayers, LobbyMaxPeers,
             AdmissionDefaultMaxPerAddress, LobbyMaxConnectRate, AdmissionDefaultConnectRate, levels.c_str(),
             LobbyMaxBots, LobbyMaxBotDelayMs, LobbyDefaultBotDelayMs, LobbyMaxMoveSeconds, LobbyDefaultMoveSeconds,
             AdmissionHandshakeSeconds);
    return text;
}

// Takes the whole text or nothing: "12x" leaves end at the x and is refused, and *out is written
// only on success. Both bounds are allowed values.
static bool readNumber(const char* text, long min, long max, long* out) {
    // strtol would turn an empty text into 0 with end at the terminator, which would pass as a
    // valid 0 wherever min allows it.
    if (!*text) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise refuse
    // a good number.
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
// Names are compared whole, and the bounds serve both the check and the error message. An option
// added here also needs its own branch at the end of readOptions.
static const NumberOption NumberOptions[] = {
    {"--port", 0, LobbyPortMax},
    {"--max-players", 1, LobbyMaxPeers},
    {"--max-per-address", 0, LobbyMaxPeers},
    {"--connect-rate", 0, LobbyMaxConnectRate},
    {"--bot-delay", 0, LobbyMaxBotDelayMs},
    {"--move-time", 0, LobbyMaxMoveSeconds},
};

// The levels of a --bots list, in order.
static bool readLevels(const std::string& list, std::vector<ComputerLevel>* levels, std::string* error) {
    levels->clear();
    // Ends only at an entry with no comma after it. For "easy," the second round starts at 5, the
    // length of the list, where substr still gives an empty string, so a trailing comma is refused
    // like a doubled one.
    for (size_t at = 0;;) {
        const size_t comma = list.find(',', at);
        const std::string entry = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        ComputerLevel level;
        if (entry.empty()) {
            *error = "--bots: an empty level in \"" + list + "\" (" + levelList() + ")";
            return false;
        }
        if (!findComputerLevel(entry.c_str(), &level)) {
            *error = "--bots: unknown level \"" + entry + "\" (" + levelList() + ")";
            return false;
        }
        levels->push_back(level);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    // Checked once the list is read, so an unknown level is reported ahead of too many.
    if (levels->size() > static_cast<size_t>(LobbyMaxBots)) {
        *error =
            "--bots takes at most " + std::to_string(LobbyMaxBots) + " levels, not " + std::to_string(levels->size());
        return false;
    }
    return true;
}

// Reads the command line into o, which may be left half-written on an error.
static bool readOptions(int argc, char** argv, LobbyOptions* o, std::string* error) {
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i], value;
        const size_t eq = arg.find('=');
        bool hasValue = false;
        // Splits at the first equals sign only, so a value may contain more of them:
        // "--address=a=b" gives "a=b". Arguments without the two dashes stay whole and appear so
        // in the error.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        // Reading goes on after --help, so a bad option later in the line still fails.
        if (arg == "--help" || arg == "-h") {
            o->help = true;
            continue;
        }
        if (arg == "--version") {
            o->version = true;
            continue;
        }
        const NumberOption* number = nullptr;
        for (const NumberOption& n : NumberOptions)
            if (arg == n.name) number = &n;
        if (!number && arg != "--address" && arg != "--bots") {
            *error = "unknown option " + arg;
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            // Stepping i here keeps the value from being read as an option in the next round.
            value = argv[++i];
        }
        if (!number) {
            // Reached by "--address=" or an empty argument; an empty number is refused by
            // readNumber instead.
            if (value.empty()) {
                *error = arg + " needs a value";
                return false;
            }
            if (arg == "--bots" && !readLevels(value, &o->bots, error)) return false;
            if (arg == "--address") o->address = value;
            continue;
        }
        long n = 0;
        if (!readNumber(value.c_str(), number->min, number->max, &n)) {
            *error = arg + " takes a number from " + std::to_string(number->min) + " to " +
                     std::to_string(number->max) + ", not \"" + value + "\"";
            return false;
        }
        // The range check has passed, so these casts keep the value. The final else stands for
        // --connect-rate, the one numeric name left. An option given twice keeps its last value.
        if (arg == "--port") o->port = static_cast<uint16_t>(n);
        else if (arg == "--max-players") o->maxPlayers = static_cast<int>(n);
        else if (arg == "--max-per-address") o->maxPerAddress = static_cast<int>(n);
        else if (arg == "--bot-delay") o->botDelayMs = static_cast<int>(n);
        else if (arg == "--move-time") o->moveSeconds = static_cast<int>(n);
        else o->connectRate = static_cast<int>(n);
    }
    return true;
}

// Options not on the command line keep the values *o came with.
bool parseLobbyOptions(int argc, char** argv, LobbyOptions* o, std::string* error) {
    // Into a copy, so that a refused command line changes nothing: a value
    // read before the error, or a list refused after it was read, stays out.
    LobbyOptions read = *o;
    if (!readOptions(argc, argv, &read, error)) return false;
    *o = std::move(read);
    return true;
}
