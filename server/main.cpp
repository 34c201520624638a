// rowdrop-lobby: the lobby server of the online game.
#include <enet/enet.h>
#include <signal.h>

#include <cstdio>

#include "server/lobby_host.h"
#include "server/options.h"

#ifndef ROWDROP_VERSION
#error "ROWDROP_VERSION comes from the build (the CMake project's version)"
#endif

// Set in the signal handler and handed by address to the host loop: volatile sig_atomic_t is a
// type a handler may portably write.
static volatile sig_atomic_t stopRequested = 0;

static void requestStop(int) { stopRequested = 1; }

int main(int argc, char** argv) {
    LobbyOptions options;
    std::string error;
    // Comes before signal and network setup, so a bad command line, --help and --version end
    // without ENet ever being started.
    if (!parseLobbyOptions(argc, argv, &options, &error)) {
        fprintf(stderr, "rowdrop-lobby: %s\n\n%s", error.c_str(), lobbyUsage().c_str());
        return 2;
    }
    if (options.help) {
        fputs(lobbyUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        puts("rowdrop-lobby " ROWDROP_VERSION);
        return 0;
    }
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // With SIGPIPE ignored, a log reader that closes its pipe makes a write fail instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);
    if (enet_initialize() != 0) {
        fprintf(stderr, "rowdrop-lobby: cannot initialise ENet\n");
        return 1;
    }
    const int code = runLobbyHost(options, &stopRequested);
    enet_deinitialize();
    return code;
}
