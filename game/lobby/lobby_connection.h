// The connection to the lobby server over one visit to the online game:
// ENet is started afresh for each visit, the client host has room for one
// peer on 4 channels, it is serviced once per frame without ever waiting,
// and everything is shut down when the visit ends. The server's peer is
// lobbyLink.lobbyPeer (lobby_link.h) while there is one.
#pragma once
#include <enet/enet.h>

#include <cstddef>
#include <cstdint>

// Where the connection stands.
enum LinkState : uint8_t {
    LinkIdle = 0,        // not started, or ended
    LinkConnecting = 1,  // host made, connection asked for
    LinkConnected = 2,   // the server answered
    LinkFailed = 3,      // no host, a name that does not resolve, or no answer
    LinkClosed = 4,      // the server ended a connection that was made
    LinkResolving = 5,   // host made, the lobby's name still being looked up
};

// How long starting a connection waits for the name's look-up before
// leaving it to later services (seconds; 0: always leaves it). A setting for
// the whole run, which tests change; no visit owns it.
extern double lobbyResolveWaitSeconds;

struct LobbyConnection {
    ENetHost* host = nullptr;    // the client host while a visit lasts, else null
    LinkState state = LinkIdle;  // where the connection stands
    bool enetStarted = false;    // ENet was started for this visit and is to be shut down
};

// One connection at a time for the whole process, ENet started and shut
// down with it; its tests drive it without a screen to own it.
extern LobbyConnection lobbyConnection;

// What a service of the host ended on.
enum ServiceResult : uint8_t {
    ServiceQuiet = 0,         // the host has nothing more to report
    ServiceConnected = 1,     // the connection was just made
    ServiceDisconnected = 2,  // it just failed or was ended by the server
};

// The host name and port in a -host= value: "name" connects to LobbyPort,
// "name:port" (port 1 to 65535 in decimal) to that port, for lobbies run
// on a port of their own. Anything else after the last ':' stays part of
// the name (which then does not resolve). Answers the port; *nameLength is
// the length of the name at the start of text.
uint16_t lobbyHostPort(const char* text, size_t* nameLength);

// Starts ENet (on failure: the "Could not initialize ENet." box, then the
// process ends with exit code -1), makes the client host, looks hostText up
// (see lobbyHostPort; an empty name never resolves) and asks for the
// connection. The state is LinkConnecting, or LinkFailed when any of that
// failed, or LinkResolving while the look-up takes longer than
// lobbyResolveWaitSeconds: it goes on on a thread of its own, and a later
// service asks for the connection (or reports ServiceDisconnected when the
// name did not resolve).
void startLobbyConnection(const char* hostText);

// Services the host with timeout 0 again and again while it reports an
// event (while the name is being looked up: nothing, until it is done). Received messages go to dispatchLobbyMessage
// while connected. A connect or disconnect event ends the service at once, so that the caller can build or tear down
// its screen before later events are handled; call again to go on.
ServiceResult serviceLobbyConnection();

// Ends the visit: a connection still asked for or made is the client
// leaving, and the server is told at once (disconnect now); after a failure
// or the server's own disconnect nothing is sent. Destroys the host and
// shuts ENet down. Does nothing when no connection was started.
void endLobbyConnection();

// The fatal stop when ENet cannot start: error box (skipped under
// QUARN_NO_DIALOGS) and standard error, then exit code -1.
[[noreturn]] void enetUnavailable();
