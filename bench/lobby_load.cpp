// Load generator for rowdrop-lobby: many real ENet clients in this one
// process (a few client hosts, each holding many connections) against the
// real server on loopback. Every client joins, names itself, pairs up with
// its partner by invitation and plays whole matches, again and again, with a
// think time before each move. Reports clients held, matches per second,
// the latency from MsgDropCoin sent to its MsgCoinPlaced received, and the
// server's CPU and memory read from /proc, the messages the clients received
// a second, and the longest queue the server held for one client (from its
// stop line, when it has one).
//
// With --computers K the server also runs K Perfect computer players, and K
// more clients play them, each its own, match after match with the same
// think time: the computers think on threads of their own beside the
// server's loop. Reports how long they took to answer, and the loop's
// thread's CPU apart from the whole server's.
//
//   lobby_load [--clients N] [--seconds S] [--warmup S] [--think-ms T]
//              [--join-rate R] [--per-host K] [--nice N] [--server PATH]
//              [--limits on|off|none] [--computers K] [--max-players N]
//              [--move-time S]
//
// Every client comes from 127.0.0.1, so the server's per-address limits
// are raised to let them all in (--limits on, the default: still enforced,
// at --clients connections and twice the join rate), switched off (off), or
// not passed at all (none, for a server from before the limits).
// --move-time S is passed on to the server (default: not passed, so the
// server's own default), to compare the move clock on and off.
#include <enet/enet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "protocol/messages.h"
#include "rules/board.h"
#include "server/clock.h"
#include "server/options.h"

namespace {

struct Options {
    int clients = 250;
    double seconds = 30;
    double warmup = 30;    // longer than a match, so that matches are out of step
    double joinRate = 50;  // clients joining per second
    double thinkMs = 1000;
    int perHost = 10;
    int nice = 0;  // scheduling priority of the server and of this driver
    std::string server = "build/run/rowdrop-lobby";
    std::string limits = "on";  // the server's per-address limits: on (raised to fit), off, none (not passed)
    int computers = 0;          // Perfect computer players in the server, each played by a client of its own
    int maxPlayers = 0;         // the server's --max-players (0: room for the clients and a few more)
    std::string moveTime;       // the server's --move-time; empty: not passed
};

struct Bot {
    int index = 0;
    ENetPeer* peer = nullptr;
    bool connected = false, named = false;
    std::string partnerName;
    PlayerId partnerId = 0;
    bool partnerBusy = false;
    bool inviter = false, invited = false, inMatch = false, blue = false;
    Board board = {};
    double dropSentAt = 0;  // 0: no drop waiting for its coin
    double coinSeenAt = 0;  // a computer's opponent: when its own coin came (0: none waiting for an answer)
};

struct Stats {
    uint64_t matches = 0, moves = 0;
    uint64_t received = 0;          // messages the clients received
    std::vector<double> latencies;  // seconds
    std::vector<double> answers;    // a computer's coin after its opponent's, seconds
};

struct Timer {
    double at = 0;  // when the bot drops its coin
    int bot = 0;    // which bot, in Load::bots
    bool operator>(const Timer& o) const { return at > o.at; }
};

struct Load {
    Options o;
    std::vector<Bot> bots;
    std::vector<ENetHost*> hosts;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> timers;
    std::mt19937 rng{12345};
    Stats stats;
    bool measuring = false;
    int connectedCount = 0, disconnects = 0;
};

void send(Bot& b, const uint8_t* bytes, size_t n) {
    ENetPacket* p = enet_packet_create(bytes, n, ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(b.peer, 0, p) < 0) enet_packet_destroy(p);
}

void maybeInvite(Bot& b) {
    if (!b.inviter || b.inMatch || b.invited || !b.partnerId || b.partnerBusy) return;
    uint8_t m[LobbyFixedMessageMax];
    send(b, m, encodeInvite(m, b.partnerId));
    b.invited = true;
}

void dropNow(Load& L, Bot& b) {
    if (!b.inMatch) return;
    int columns[BoardColumns], n = 0;
    for (int c = 0; c < BoardColumns; c++)
        if (lowestEmptyRow(&b.board, c) >= 0) columns[n++] = c;
    if (!n) return;
    uint8_t m[LobbyFixedMessageMax];
    send(b, m, encodeDropCoin(m, static_cast<uint8_t>(columns[L.rng() % n])));
    b.dropSentAt = secondsNow();
    // Out now, not at the next service of the host.
    enet_host_flush(b.peer->host);
}

// The handlers' context: the bot a received message is for, in its run.
struct Hearing {
    Load* load = nullptr;  // the run the bot is part of
    Bot* bot = nullptr;    // the bot the message came to
};

Load& loadOf(void* context) { return *static_cast<Hearing*>(context)->load; }
Bot& botOf(void* context) { return *static_cast<Hearing*>(context)->bot; }

void onPlayerName(void* c, PlayerId id, const uint8_t* name, size_t nameLength) {
    Bot& b = botOf(c);
    if (b.partnerId || nameLength != b.partnerName.size() || memcmp(name, b.partnerName.data(), nameLength) != 0)
        return;
    b.partnerId = id;
    maybeInvite(b);
}

void onPlayerStatus(void* c, PlayerId id, bool busy) {
    Bot& b = botOf(c);
    if (id != b.partnerId) return;
    b.partnerBusy = busy;
    if (!busy) b.invited = false;
    maybeInvite(b);
}

void onInviteReceived(void* c, PlayerId inviter) {
    Bot& b = botOf(c);
    if (b.inMatch) return;
    uint8_t m[LobbyFixedMessageMax];
    send(b, m, encodeAcceptInvite(m, inviter));
}

void onMatchStart(void* c, bool playingBlue, PlayerId) {
    Bot& b = botOf(c);
    b.inMatch = true;
    b.blue = playingBlue;
    b.board = {};
    b.dropSentAt = 0;
}

void onTurn(void* c, bool blueToMove) {
    Load& L = loadOf(c);
    Bot& b = botOf(c);
    if (!b.inMatch || blueToMove != b.blue) return;
    std::exponential_distribution<double> think(1000.0 / L.o.thinkMs);
    L.timers.push({.at = secondsNow() + std::min(think(L.rng), 10 * L.o.thinkMs / 1000), .bot = b.index});
}

void onCoinPlaced(void* c, uint8_t column, uint8_t, bool blue) {
    Load& L = loadOf(c);
    Bot& b = botOf(c);
    if (!b.inMatch) return;
    dropIntoColumn(&b.board, column, blue ? CellBlue : CellRed);
    if (b.index >= L.o.clients) {
        // A computer's opponent times the answer to its coin.
        if (blue != b.blue && b.coinSeenAt > 0 && L.measuring) L.stats.answers.push_back(secondsNow() - b.coinSeenAt);
        b.coinSeenAt = blue == b.blue ? secondsNow() : 0;
    }
    if (blue != b.blue || b.dropSentAt <= 0) return;
    if (L.measuring) {
        L.stats.latencies.push_back(secondsNow() - b.dropSentAt);
        L.stats.moves++;
    }
    b.dropSentAt = 0;
}

void onMatchEnd(void* c, LobbyResult) {
    Load& L = loadOf(c);
    Bot& b = botOf(c);
    if (!b.inMatch) return;
    b.inMatch = false;
    if (b.inviter && L.measuring) L.stats.matches++;
    // The invitee is freed by the same event; its free status comes next
    // and sets off the next invitation.
}

const LobbyHandlers BotHandlers = {
    .onPlayerName = onPlayerName,
    .onInviteReceived = onInviteReceived,
    .onPlayerStatus = onPlayerStatus,
    .onMatchEnd = onMatchEnd,
    .onTurn = onTurn,
    .onCoinPlaced = onCoinPlaced,
    .onMatchStart = onMatchStart,
};

void receive(Load& L, Bot& b, const uint8_t* d, size_t size) {
    Hearing hearing{.load = &L, .bot = &b};
    LobbyHandlers handlers = BotHandlers;
    handlers.context = &hearing;
    dispatchLobbyBytes(d, size, &handlers);
}

void service(Load& L, ENetHost* h) {
    ENetEvent e;
    while (enet_host_service(h, &e, 0) > 0) {
        Bot& b = L.bots[reinterpret_cast<uintptr_t>(e.peer->data)];
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            b.connected = true;
            L.connectedCount++;
            // A computer's opponent is named apart, out of the pairs' way.
            const std::string name = (b.index >= L.o.clients ? "player" : "bot") + std::to_string(b.index);
            std::vector<uint8_t> m(1 + name.size());
            send(b, m.data(), encodeSetName(m.data(), reinterpret_cast<const uint8_t*>(name.data()), name.size()));
            b.named = true;
            maybeInvite(b);  // a computer's opponent knows its partner from the start
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            if (L.measuring) L.stats.received++;
            receive(L, b, e.packet->data, e.packet->dataLength);
            enet_packet_destroy(e.packet);
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
            if (b.connected) L.connectedCount--;
            b.connected = false;
            L.disconnects++;
        }
    }
}

// Runs the clients until the deadline: services the hosts with datagrams
// waiting, fires due moves, waits on the hosts' sockets in between. Every
// host is serviced every 10 ms all the same, for ENet's retransmissions and
// pings: servicing hundreds of idle hosts on every wake-up would make this
// driver, not the server, the bottleneck (each service tries to read).
void runUntil(Load& L, double deadline) {
    std::vector<pollfd> fds;
    for (ENetHost* h : L.hosts) fds.push_back({h->socket, POLLIN, 0});
    double lastFull = -1;
    for (double t = secondsNow(); t < deadline; t = secondsNow()) {
        const bool full = t - lastFull >= 0.01;
        if (full) lastFull = t;
        for (size_t i = 0; i < L.hosts.size(); i++)
            if (full || (fds[i].revents & POLLIN)) service(L, L.hosts[i]);
        while (!L.timers.empty() && L.timers.top().at <= t) {
            const int i = L.timers.top().bot;
            L.timers.pop();
            dropNow(L, L.bots[static_cast<size_t>(i)]);
        }
        double wait = std::min(deadline - t, 0.005);
        if (!L.timers.empty()) wait = std::min(wait, std::max(0.0, L.timers.top().at - t));
        poll(fds.data(), fds.size(), static_cast<int>(wait * 1000));
    }
}

struct ProcStats {
    double cpuSeconds = 0;       // every thread, ended ones included
    double loopCpuSeconds = 0;   // the main thread's
    double loopWaitSeconds = 0;  // the main thread's time runnable but waiting for a processor
    long rssKb = 0, peakKb = 0;
};

// User and system time from a /proc stat file (a process's, or a thread's
// under task/).
double statCpu(const char* path) {
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    char buf[1024];
    const size_t n = fread(buf, 1, sizeof buf - 1, f);
    buf[n] = 0;
    fclose(f);
    // Fields after the command name's closing parenthesis; utime and
    // stime are the 14th and 15th fields of the whole line.
    const char* p = strrchr(buf, ')');
    unsigned long utime = 0, stime = 0;
    if (p && sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) == 2)
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return 0;
}

ProcStats readProc(pid_t pid) {
    ProcStats s;
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", pid);
    s.cpuSeconds = statCpu(path);
    // The main thread runs the loop; the computers think on others.
    snprintf(path, sizeof path, "/proc/%d/task/%d/stat", pid, pid);
    s.loopCpuSeconds = statCpu(path);
    // Time on a processor, then time waiting for one, in nanoseconds.
    snprintf(path, sizeof path, "/proc/%d/task/%d/schedstat", pid, pid);
    if (FILE* f = fopen(path, "r")) {
        unsigned long long ran = 0, waited = 0;
        if (fscanf(f, "%llu %llu", &ran, &waited) == 2) s.loopWaitSeconds = static_cast<double>(waited) / 1e9;
        fclose(f);
    }
    snprintf(path, sizeof path, "/proc/%d/status", pid);
    if (FILE* f = fopen(path, "r")) {
        char line[256];
        while (fgets(line, sizeof line, f)) {
            sscanf(line, "VmRSS: %ld", &s.rssKb);
            sscanf(line, "VmHWM: %ld", &s.peakKb);
        }
        fclose(f);
    }
    return s;
}

double selfCpu() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Starts the server on a free loopback port; its log goes to logPath.
pid_t startServer(const Options& o, const std::string& logPath, uint16_t* port) {
    const int players = o.maxPlayers
                            ? o.maxPlayers
                            : std::min(LobbyMaxPeers, std::max(LobbyDefaultMaxPlayers, o.clients + o.computers + 16));
    std::vector<std::string> args = {
        o.server, "--port", "0", "--address", "127.0.0.1", "--max-players", std::to_string(players)};
    if (o.limits == "on") {
        const int rate = std::max(AdmissionDefaultConnectRate, static_cast<int>(2 * o.joinRate));
        args.insert(args.end(), {"--max-per-address", std::to_string(players), "--connect-rate", std::to_string(rate)});
    } else if (o.limits == "off") {
        args.insert(args.end(), {"--max-per-address", "0", "--connect-rate", "0"});
    }
    if (o.computers) {
        std::string levels = "perfect";
        for (int i = 1; i < o.computers; i++) levels += ",perfect";
        args.insert(args.end(), {"--bots", levels, "--bot-delay", "0"});
    }
    if (!o.moveTime.empty()) args.insert(args.end(), {"--move-time", o.moveTime});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (o.nice) setpriority(PRIO_PROCESS, 0, o.nice);
        const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        execv(o.server.c_str(), argv.data());
        _exit(127);
    }
    const double deadline = secondsNow() + 10;
    while (secondsNow() < deadline) {
        if (FILE* f = fopen(logPath.c_str(), "r")) {
            char line[512];
            while (fgets(line, sizeof line, f))
                if (const char* at = strstr(line, "listening on port ")) {
                    *port = static_cast<uint16_t>(atoi(at + strlen("listening on port ")));
                    fclose(f);
                    return pid;
                }
            fclose(f);
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    return -1;
}

// The server's stop line about the messages it held back, as it is.
void reportHeldMessages(const char* logPath) {
    FILE* f = fopen(logPath, "r");
    if (!f) return;
    char line[512];
    while (fgets(line, sizeof line, f))
        for (const char* what : {"held messages: ", "rounds: "})
            if (const char* at = strstr(line, what)) printf("server: %s", at);
    fclose(f);
}

// Datagrams the kernel dropped because a socket's receive buffer was full,
// from /proc/net/udp: the server's socket (on port server) apart from the
// driver's own sockets (every other port in ours).
struct UdpDrops {
    uint64_t server = 0;  // at the server's socket
    uint64_t driver = 0;  // at the client hosts' sockets
};

UdpDrops udpDrops(uint16_t server, const std::vector<uint16_t>& ours) {
    UdpDrops d;
    FILE* f = fopen("/proc/net/udp", "r");
    if (!f) return d;
    char line[512];
    while (fgets(line, sizeof line, f)) {
        unsigned port = 0;
        unsigned long long drops = 0;
        // "sl: local_address rem_address st tx:rx tr tm->when retrnsmt uid timeout inode ref pointer drops"
        if (sscanf(line, " %*u: %*x:%x %*x:%*x %*x %*x:%*x %*x:%*x %*x %*u %*u %*u %*u %*x %llu", &port, &drops) != 2)
            continue;
        if (port == server) d.server += drops;
        else if (std::find(ours.begin(), ours.end(), port) != ours.end()) d.driver += drops;
    }
    fclose(f);
    return d;
}

double loadAverage() {
    double l = 0;
    if (FILE* f = fopen("/proc/loadavg", "r")) {
        if (fscanf(f, "%lf", &l) != 1) l = 0;
        fclose(f);
    }
    return l;
}

double percentile(std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// With autogroups on (/proc/sys/kernel/sched_autogroup_enabled), the
// scheduler shares the processors between sessions first and heeds a
// process's nice only within its session: a driver and server niced -10
// still got a session's share of a busy machine (a quarter of a core, three
// quarters of their time waiting to run). So a raised priority runs them in
// a session of their own, whose group takes the same nice. Returns the exit
// code of that session's run, here in the process that started it; -1 in
// the process that is to do the run.
int runInSessionOfOwn() {
    if (getsid(0) == getpid()) return -1;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        setsid();
        return -1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

void setAutogroupNice(int nice) {
    if (FILE* f = fopen("/proc/self/autogroup", "w")) {
        fprintf(f, "%d", nice);
        if (fclose(f) != 0) perror("lobby_load: the session's scheduling group");
    }
}

bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const char* v = argv[i + 1];
        if (a == "--clients") o->clients = atoi(v);
        else if (a == "--seconds") o->seconds = atof(v);
        else if (a == "--warmup") o->warmup = atof(v);
        else if (a == "--think-ms") o->thinkMs = atof(v);
        else if (a == "--join-rate") o->joinRate = atof(v);
        else if (a == "--nice") o->nice = atoi(v);
        else if (a == "--per-host") o->perHost = atoi(v);
        else if (a == "--server") o->server = v;
        else if (a == "--limits") o->limits = v;
        else if (a == "--computers") o->computers = atoi(v);
        else if (a == "--max-players") o->maxPlayers = atoi(v);
        else if (a == "--move-time") o->moveTime = v;
        else return false;
    }
    return argc % 2 == 1 && o->clients >= 2 && o->clients <= 4000 && o->perHost >= 1 && o->thinkMs > 0 &&
           o->joinRate > 0 && (o->limits == "on" || o->limits == "off" || o->limits == "none") && o->computers >= 0 &&
           o->computers <= LobbyMaxBots && o->maxPlayers >= 0 && o->maxPlayers <= LobbyMaxPeers;
}

}  // namespace

int main(int argc, char** argv) {
    Load L;
    if (!parse(argc, argv, &L.o)) {
        fprintf(stderr,
                "usage: lobby_load [--clients N (2-4000)] [--seconds S] [--warmup S] [--think-ms T] "
                "[--join-rate R] [--per-host K] [--nice N] [--server PATH] [--limits on|off|none] "
                "[--computers K (0-%d)] [--max-players N (1-%d)] [--move-time S]\n",
                LobbyMaxBots, LobbyMaxPeers);
        return 2;
    }
    const Options& o = L.o;
    signal(SIGPIPE, SIG_IGN);
    // On a machine shared with other work, a raised priority measures what
    // the server needs rather than what it is left (negative values need root).
    if (o.nice) {
        if (const int code = runInSessionOfOwn(); code >= 0) return code;
        if (setpriority(PRIO_PROCESS, 0, o.nice) != 0) perror("lobby_load: setpriority");
        setAutogroupNice(o.nice);
    }
    if (enet_initialize() != 0) return 1;
    char logPath[] = "/tmp/lobby_load_server_XXXXXX";
    const int logFd = mkstemp(logPath);
    if (logFd >= 0) close(logFd);
    uint16_t port = 0;
    const pid_t server = startServer(o, logPath, &port);
    if (server < 0) {
        fprintf(stderr, "lobby_load: the server %s did not start\n", o.server.c_str());
        return 1;
    }

    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    const int clients = o.clients + o.computers;
    L.bots.resize(static_cast<size_t>(clients));
    const double startedAt = secondsNow();
    for (int i = 0; i < clients; i++) {
        if (i % o.perHost == 0) {
            ENetHost* h =
                enet_host_create(nullptr, static_cast<size_t>(std::min(o.perHost, clients - i)), LobbyChannels, 0, 0);
            if (!h) {
                fprintf(stderr, "lobby_load: cannot create a client host\n");
                return 1;
            }
            // Each host stands for several players' machines: room for their
            // traffic at once.
            enet_socket_set_option(h->socket, ENET_SOCKOPT_RCVBUF, 1 << 20);
            L.hosts.push_back(h);
        }
        Bot& b = L.bots[static_cast<size_t>(i)];
        b.index = i;
        b.inviter = i % 2 == 0;
        b.partnerName = "bot" + std::to_string(i ^ 1);
        if (i >= o.clients) {
            // The computers hold the first ids.
            b.inviter = true;
            b.partnerName.clear();
            b.partnerId = static_cast<PlayerId>(i - o.clients + 1);
        }
        b.peer = enet_host_connect(L.hosts.back(), &address, LobbyChannels, 0);
        b.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(i));
        // Players arrive over time, not all in one instant.
        if (i % 10 == 9) runUntil(L, startedAt + (i + 1) / o.joinRate);
    }
    while (L.connectedCount < clients && secondsNow() - startedAt < 60) runUntil(L, secondsNow() + 0.1);
    const double joinedIn = secondsNow() - startedAt;
    runUntil(L, secondsNow() + o.warmup);

    L.measuring = true;
    const int disconnectsBefore = L.disconnects;
    const ProcStats before = readProc(server);
    std::vector<uint16_t> ourPorts;
    for (ENetHost* h : L.hosts) {
        ENetAddress a{};
        enet_socket_get_address(h->socket, &a);
        ourPorts.push_back(a.port);
    }
    const UdpDrops dropsBefore = udpDrops(port, ourPorts);
    // ENet counts the datagrams each host sent and received.
    for (ENetHost* h : L.hosts) h->totalSentPackets = h->totalReceivedPackets = 0;
    const double selfBefore = selfCpu();
    const double t0 = secondsNow();
    runUntil(L, t0 + o.seconds);
    const double elapsed = secondsNow() - t0;
    const ProcStats after = readProc(server);
    const UdpDrops dropsAfter = udpDrops(port, ourPorts);
    double datagramsIn = 0, datagramsOut = 0;
    for (ENetHost* h : L.hosts) {
        datagramsIn += h->totalReceivedPackets;
        datagramsOut += h->totalSentPackets;
    }
    const double selfAfter = selfCpu();
    L.measuring = false;

    int held = 0;
    for (const Bot& b : L.bots) held += b.connected;
    std::vector<double>& lat = L.stats.latencies;
    const double p50 = percentile(lat, 0.50) * 1000, p99 = percentile(lat, 0.99) * 1000;
    const double serverCpu = (after.cpuSeconds - before.cpuSeconds) / elapsed * 100;
    const double loopCpu = (after.loopCpuSeconds - before.loopCpuSeconds) / elapsed * 100;
    const double loopWait = (after.loopWaitSeconds - before.loopWaitSeconds) / elapsed * 100;
    const double cpuPerKiloMove =
        L.stats.moves ? (after.cpuSeconds - before.cpuSeconds) * 1000 / static_cast<double>(L.stats.moves) : 0;
    printf(
        "clients %d, think %.0f ms, limits %s: held %d (all connected after %.1f s, %d disconnects, %d of them while "
        "measuring), "
        "%.1f matches/s, %.0f moves/s, %.0f messages received/s (datagrams %.0f/s from the server, %.0f/s to it), "
        "drop->coin p50 %.2f ms p99 %.2f ms, "
        "server CPU %.1f%% of a core (%.3f s per 1000 moves; its loop's thread %.1f%%, and %.1f%% waiting for a "
        "processor), RSS %.1f MB (peak %.1f MB), "
        "load generator CPU %.1f%%, machine load %.1f, datagrams dropped on full buffers %.0f/s at the server, "
        "%.0f/s at the clients (over the whole run %llu and %llu)\n",
        o.clients, o.thinkMs, o.limits.c_str(), held, joinedIn, L.disconnects, L.disconnects - disconnectsBefore,
        static_cast<double>(L.stats.matches) / elapsed, static_cast<double>(L.stats.moves) / elapsed,
        static_cast<double>(L.stats.received) / elapsed, datagramsIn / elapsed, datagramsOut / elapsed, p50, p99,
        serverCpu, cpuPerKiloMove, loopCpu, loopWait, after.rssKb / 1024.0, after.peakKb / 1024.0,
        (selfAfter - selfBefore) / elapsed * 100, loadAverage(),
        static_cast<double>(dropsAfter.server - dropsBefore.server) / elapsed,
        static_cast<double>(dropsAfter.driver - dropsBefore.driver) / elapsed,
        static_cast<unsigned long long>(dropsAfter.server), static_cast<unsigned long long>(dropsAfter.driver));
    if (o.computers) {
        std::vector<double>& a = L.stats.answers;
        const double worst = a.empty() ? 0 : *std::max_element(a.begin(), a.end()) * 1000;
        printf(
            "computers %d (Perfect, no pause, %d more clients held among those above): %zu answers, p50 %.1f ms, "
            "p99 %.1f ms, worst %.1f ms\n",
            o.computers, o.computers, a.size(), percentile(a, 0.50) * 1000, percentile(a, 0.99) * 1000, worst);
    }
    fflush(stdout);

    for (ENetHost* h : L.hosts) {
        for (size_t i = 0; i < h->peerCount; i++)
            if (h->peers[i].state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_now(&h->peers[i], 0);
        enet_host_destroy(h);
    }
    kill(server, SIGTERM);
    int status = 0;
    waitpid(server, &status, 0);
    reportHeldMessages(logPath);
    if (!getenv("LOBBY_LOAD_KEEP_LOG")) unlink(logPath);
    else fprintf(stderr, "server log: %s\n", logPath);
    enet_deinitialize();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && held == clients ? 0 : 1;
}
