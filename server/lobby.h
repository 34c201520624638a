// The lobby's rules as a state machine with no networking in it: events go in
// (a peer connects, sends a message, disconnects, time passes), messages to
// send come out. The ENet loop around it (lobby_host) maps player ids to
// peers; tests and the fuzz target drive it directly. Time is passed in,
// never read here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "protocol/messages.h"
#include "rules/board.h"
#include "server/names.h"

// How long the player to move may take over one move, by default.
constexpr int LobbyDefaultMoveSeconds = 180;

// The longest message the lobby sends: a MsgPlayerName with the longest name.
constexpr size_t LobbyMessageMax = ServerMessageSizes[MsgPlayerName] + LobbyNameMax;

// The message-rate budget of every peer: a bucket of budgetBurst messages
// refilled at budgetPerSecond. A message over budget is dropped; a peer that
// runs floodDebt messages into debt is disconnected. Name changes are sent
// to everybody, so they cost nameCost messages. The player to move who takes
// moveSeconds or more over one move loses the match; set it before the
// first match starts (a match keeps the deadlines it was given).
struct LobbyLimits {
    double budgetBurst = 40;                       // messages a quiet peer may send at once
    double budgetPerSecond = 20;                   // messages the budget regains each second
    double nameCost = 4;                           // what one MsgSetName costs
    double floodDebt = 200;                        // debt, in messages, that ends a connection
    size_t maxOpenInvites = 256;                   // invitations one player may have out
    double moveSeconds = LobbyDefaultMoveSeconds;  // the move clock, in seconds; 0: off
};

enum LobbyOutputKind : uint8_t {
    OutSend,        // to player
    OutBroadcast,   // to every player but player (0: to everybody)
    OutDisconnect,  // drop player's connection (it has already left the lobby)
};

struct LobbyOutput {
    LobbyOutputKind kind = OutSend;  // what to do
    PlayerId player = 0;             // whom to do it to (or not to, for OutBroadcast)
    uint32_t offset = 0;             // where the message starts in Lobby::outBytes
    uint32_t length = 0;             // its bytes there (0 for OutDisconnect)
};

struct LobbyMatch {
    PlayerId red = 0;         // who plays red and moves first
    PlayerId blue = 0;        // who plays blue
    Board board = {};         // the coins placed so far
    bool blueToMove = false;  // whose turn it is
    int moves = 0;            // coins placed so far
    uint64_t serial = 0;      // which match this is: 1 for the first started, and so on
    double turnStarted = 0;   // when the player to move was given the turn
};

// A time when a match's player to move may have run out of time. Kept in a
// heap, earliest first, and never removed early: an entry whose match has
// ended is dropped when it comes up, and one whose match has moved on is
// put back at the current turn's deadline. So each match in play has one
// entry (an ended match's stays at most moveSeconds), a move costs the clock
// nothing, and a match costs it one heap step when it starts and at most two
// more per moveSeconds it lasts.
struct LobbyDeadline {
    double due = 0;       // the deadline of the turn that was current when the entry was made
    PlayerId red = 0;     // the match's key in Lobby::matches
    uint64_t serial = 0;  // the match's serial: the entry is dropped once that match has ended
};

struct LobbyPlayer {
    PlayerId id = 0;                         // its key in Lobby::players
    std::string name;                        // empty: the default name
    PlayerId opponent = 0;                   // 0: free
    std::unordered_set<PlayerId> invited;    // open invitations it sent
    std::unordered_set<PlayerId> invitedBy;  // open invitations it received
    double budget = 0;                       // messages it may still send; negative: in debt
    double budgetTime = 0;                   // when the budget was last brought up to date
    bool overBudget = false;                 // its messages are being dropped
    uint64_t dropped = 0;                    // messages dropped in the current over-budget spell
    bool computer = false;                   // a computer player of the server's own: no peer, no budget
};

// Counts since the lobby started.
struct LobbyStats {
    uint64_t joins = 0;           // players who connected
    uint64_t leaves = 0;          // players who left or were disconnected
    uint64_t matchesStarted = 0;  // invitations accepted
    uint64_t matchesEnded = 0;    // matches won, drawn, abandoned or lost on time
    uint64_t outOfTime = 0;       // matches ended by the player to move running out of time
    uint64_t moves = 0;           // coins placed
    uint64_t ignored = 0;         // messages against the rules or malformed
    uint64_t dropped = 0;         // messages over a player's budget
    uint64_t kicked = 0;          // players disconnected for flooding
};

struct Lobby {
    LobbyLimits limits;                                   // the message-rate budget and other caps
    PlayerId nextId = 1;                                  // ids start at 1 and are never reused
    std::map<PlayerId, LobbyPlayer> players;              // by id, which is join order
    std::unordered_map<PlayerId, LobbyMatch> matches;     // by the red player's id
    std::vector<LobbyDeadline> deadlines;                 // the move clock's heap (std::push_heap, earliest on top)
    LobbyStats stats;                                     // counts since the start
    std::vector<LobbyOutput> out;                         // what the events since lobbyClearOutput asked for, in order
    std::vector<uint8_t> outBytes;                        // the messages of out, end to end
    void (*log)(void* user, const char* line) = nullptr;  // one line per event (no newline); null: no log
    void* logUser = nullptr;                              // log's first argument
};

// A peer connected: returns its new id, or 0 when ids have run out (then
// the caller should drop the connection). from names it in the log.
PlayerId lobbyConnect(Lobby* lobby, double now, const char* from);
// Adds a computer player with that name (a player without a peer, whose
// messages come from the server itself and so spend no budget), announced
// to everyone like a newcomer. Returns its id, or 0 when ids have run out.
PlayerId lobbyAddComputer(Lobby* lobby, const std::string& name);
// A message from a player; unknown ids are ignored. Like lobbyConnect, it
// first ends the matches whose time ran out by now, so that an event sees
// the lobby as it is at its time (a move made at its deadline is too late).
void lobbyReceive(Lobby* lobby, PlayerId id, const uint8_t* data, size_t size, double now);
// A player's connection ended; unknown ids are ignored.
void lobbyDisconnect(Lobby* lobby, PlayerId id);
void lobbyClearOutput(Lobby* lobby);
// The MsgPlayerName the lobby sends for that player, with its name as it is
// now, written to out (room for LobbyMessageMax bytes). Returns its length,
// 0 when no such player is present.
size_t lobbyPlayerNameMessage(const Lobby* lobby, PlayerId id, uint8_t* out);

// The move clock. The host calls lobbyEndOverdueMatches every round: it
// ends each match whose player to move has had the turn for moveSeconds or
// more by now, as if that player had left but still told of the result (the
// other side's win; the one who waited gets ResultAbandoned). Costs a look
// at the heap's top when nothing is due. lobbyDeadlineWait says how long
// the host may sleep before calling it again: seconds until the earliest
// entry comes up (0: now; infinity when no match has a clock running). The
// entry may be one that is dropped or put back, so a wake-up may find
// nothing to do; none comes late.
void lobbyEndOverdueMatches(Lobby* lobby, double now);
double lobbyDeadlineWait(const Lobby* lobby, double now);

// Checks the lobby's invariants (a player is in at most one match, both
// players of a match are busy and exist, invitations are recorded on both
// sides and only between free players, each match with a running clock has
// one deadline entry no later than its turn's deadline). Returns an empty
// text when they hold, else what is wrong.
std::string lobbyCheck(const Lobby* lobby);
