/*
 * Runs the lobby server as a child process and learns its port from the text it prints. Both waits
 * go through NetEndpoint::waitUntil, so the test's own ENet endpoints stay serviced while the
 * child's output is polled.
 */
#include "tests/support/lobby_server.h"

#include <stdlib.h>

#include "tests/support/enet_peer.h"

std::string lobbyServerPath() { return testEnv("ROWDROP_RUN_DIR", "build/run") + "/rowdrop-lobby"; }

bool LobbyServer::start(const std::vector<std::string>& extraArgs, double timeoutSeconds) {
    std::vector<std::string> argv = {lobbyServerPath(), "--port", "0", "--address", "127.0.0.1"};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    if (!child.start(argv, extraEnv)) return false;
    static const std::string started = "listening on port ";
    // Services the test's own ENet endpoints while waiting.
    port = 0;
    NetEndpoint::waitUntil(
        [&] {
            const std::string out = child.out();
            const size_t at = out.find(started);
            // Waits for the newline as well, since a half-written line could yield 51 for port
            // 51234. A child that has exited ends the wait with port still 0, which start reports
            // as failure.
            if (at == std::string::npos || out.find('\n', at) == std::string::npos) return !child.running();
            port = static_cast<uint16_t>(atoi(out.c_str() + at + started.size()));
            return true;
        },
        timeoutSeconds);
    return port != 0;
}

bool LobbyServer::waitForLog(const std::string& text, double timeoutSeconds) {
    return NetEndpoint::waitUntil([&] { return child.out().find(text) != std::string::npos; }, timeoutSeconds);
}
