// The real lobby server, rowdrop-lobby, run as a child process on a free
// loopback port.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/process.h"

struct LobbyServer {
    Child child;
    uint16_t port = 0;
    std::vector<std::string> extraEnv;  // "NAME=value" added to its environment

    // Starts build/run/rowdrop-lobby on 127.0.0.1 with a port of its own
    // choosing (extra arguments appended) and waits for its start line.
    // False when it did not start within timeoutSeconds.
    bool start(const std::vector<std::string>& extraArgs = {}, double timeoutSeconds = 20);
    // Everything it has logged so far.
    std::string log() const { return child.out(); }
    // Waits until the log contains text; true when it does.
    bool waitForLog(const std::string& text, double timeoutSeconds = 10);
};

std::string lobbyServerPath();
