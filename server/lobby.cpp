/*
 * Turns what players send into changes of the Lobby's players and matches, and queues the
 * resulting messages for the caller to deliver, so nothing here touches a socket. Client messages
 * enter through lobbyReceive, which ends overdue matches, decodes, charges the sender's budget and
 * only then hands over to one handler for each message type. Players refer to each other by id: an
 * invitation is recorded on both sides, and a match ties two players through their opponent fields
 * and one entry in matches. Time comes in as a parameter, and move deadlines wait in a heap whose
 * outdated entries are sorted out when they reach the top.
 */
#include "server/lobby.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "server/log_line.h"
#include "server/names.h"

// Messages share one byte buffer and are found by offset, not by pointer, because the buffer may
// move as it grows. After a first message of 3 bytes, the second has offset 3. The bytes are
// copied, so callers may reuse their buffer at once.
static void emit(Lobby* l, LobbyOutputKind kind, PlayerId player, const uint8_t* bytes, size_t length) {
    const uint32_t offset = static_cast<uint32_t>(l->outBytes.size());
    l->outBytes.insert(l->outBytes.end(), bytes, bytes + length);
    l->out.push_back({.kind = kind, .player = player, .offset = offset, .length = static_cast<uint32_t>(length)});
}

static void sendTo(Lobby* l, PlayerId to, const uint8_t* bytes, size_t length) { emit(l, OutSend, to, bytes, length); }

// A broadcast is one queue entry whose player field names who is left out, the reverse of its
// meaning in sendTo. Passing 0 leaves nobody out, as 0 is no player's id.
static void broadcastExcept(Lobby* l, PlayerId except, const uint8_t* bytes, size_t length) {
    emit(l, OutBroadcast, except, bytes, length);
}

static LobbyPlayer* findPlayer(Lobby* l, PlayerId id) {
    auto it = l->players.find(id);
    return it == l->players.end() ? nullptr : &it->second;
}

// Matches are kept under their red player's id.
static LobbyMatch* matchOf(Lobby* l, const LobbyPlayer* p) {
    // The player's own id finds the match only when it is red; if it is blue, the match is filed
    // under its opponent. A free player has opponent 0, under which no match is filed, so the
    // result is null.
    auto it = l->matches.find(p->id);
    if (it == l->matches.end()) it = l->matches.find(p->opponent);
    return it == l->matches.end() ? nullptr : &it->second;
}

static size_t encodeNameOf(uint8_t* out, const LobbyPlayer& p) {
    return encodePlayerName(out, p.id, reinterpret_cast<const uint8_t*>(p.name.data()), p.name.size());
}

// Everybody but the player hears of its status: a client is never told of
// itself, having never been announced to itself.
static void announceStatus(Lobby* l, const LobbyPlayer& p) {
    uint8_t m[LobbyFixedMessageMax];
    broadcastExcept(l, p.id, m, encodePlayerStatus(m, p.id, p.opponent != 0));
}

// Erases the player from the other side of each of its invitations before clearing its own sets,
// which keeps both sides in agreement. Nobody can invite itself, so the loops never erase from the
// set they are walking. No message is sent about it.
static void withdrawInvitations(Lobby* l, LobbyPlayer* p) {
    for (PlayerId to : p->invited)
        if (LobbyPlayer* q = findPlayer(l, to)) q->invitedBy.erase(p->id);
    for (PlayerId from : p->invitedBy)
        if (LobbyPlayer* q = findPlayer(l, from)) q->invited.erase(p->id);
    p->invited.clear();
    p->invitedBy.clear();
}

// The heap's order: the earliest deadline on top, and of equal ones the
// match that started first.
static bool dueLater(const LobbyDeadline& a, const LobbyDeadline& b) {
    // The standard heap functions keep the greatest element on top, so the later deadline has to
    // compare as the smaller one: of 8 and 5, this puts 5 on top.
    return a.due != b.due ? a.due > b.due : a.serial > b.serial;
}

// Must run after turnStarted is set. The serial goes along because the red id alone does not
// identify a match: the same player may be red again in a later one.
static void pushDeadline(Lobby* l, const LobbyMatch& match) {
    l->deadlines.push_back(
        {.due = match.turnStarted + l->limits.moveSeconds, .red = match.red, .serial = match.serial});
    std::push_heap(l->deadlines.begin(), l->deadlines.end(), dueLater);
}

// Frees both players, and everyone else but a leaver hears it; the match is
// gone afterwards.
static void closeMatch(Lobby* l, LobbyMatch* match, PlayerId leaver) {
    // Both players must still be in the lobby, as neither pointer is tested. They are looked up
    // before the erase, which destroys the match that holds their ids.
    LobbyPlayer* red = findPlayer(l, match->red);
    LobbyPlayer* blue = findPlayer(l, match->blue);
    l->stats.matchesEnded++;
    l->matches.erase(match->red);
    // Cleared before the announcements, since announceStatus reads opponent to tell busy from
    // free.
    red->opponent = 0;
    blue->opponent = 0;
    if (red->id != leaver) announceStatus(l, *red);
    if (blue->id != leaver) announceStatus(l, *blue);
}

// A leaver of 0 means that both players stay and both hear the result.
static void endMatch(Lobby* l, LobbyMatch* match, LobbyResult result, PlayerId leaver) {
    uint8_t m[LobbyFixedMessageMax];
    const size_t n = encodeMatchEnd(m, result);
    if (match->red != leaver) sendTo(l, match->red, m, n);
    if (match->blue != leaver) sendTo(l, match->blue, m, n);
    logLine(l->log, l->logUser, "match #%u vs #%u ends after %d moves: %s", match->red, match->blue, match->moves,
            result == ResultAbandoned ? (leaver == match->red ? "red left" : "blue left") : lobbyResultText(result));
    // This destroys the match, so the messages and the log line that read it come first.
    closeMatch(l, match, leaver);
}

// The player to move let its time run out: the match ends as if it had left,
// but it is still there to hear that it lost (the other side's win), while
// the one who waited hears what it hears of a player who leaves.
static void endOnTime(Lobby* l, LobbyMatch* match) {
    // If blue is late, red hears ResultAbandoned and blue hears ResultRedWins; if red is late, the
    // roles are swapped.
    const bool blueLate = match->blueToMove;
    uint8_t m[LobbyFixedMessageMax];
    sendTo(l, match->red, m, encodeMatchEnd(m, blueLate ? ResultAbandoned : ResultBlueWins));
    sendTo(l, match->blue, m, encodeMatchEnd(m, blueLate ? ResultRedWins : ResultAbandoned));
    logLine(l->log, l->logUser, "match #%u vs #%u ends after %d moves: %s ran out of time (%g s)", match->red,
            match->blue, match->moves, blueLate ? "blue" : "red", l->limits.moveSeconds);
    l->stats.outOfTime++;
    closeMatch(l, match, 0);
}

// The first player given plays red and moves first. Both must be free, and their invitations go
// before they become busy, because a player in a match may have none open.
static void startMatch(Lobby* l, LobbyPlayer* red, LobbyPlayer* blue, double now) {
    withdrawInvitations(l, red);
    withdrawInvitations(l, blue);
    l->stats.matchesStarted++;
    LobbyMatch& match = l->matches[red->id];
    // The counter was raised just before, so each match gets a serial of its own, never above
    // matchesStarted.
    match = LobbyMatch{.red = red->id, .blue = blue->id, .serial = l->stats.matchesStarted, .turnStarted = now};
    if (l->limits.moveSeconds > 0) pushDeadline(l, match);
    red->opponent = blue->id;
    blue->opponent = red->id;
    uint8_t m[LobbyFixedMessageMax];
    sendTo(l, red->id, m, encodeMatchStart(m, false, blue->id));
    sendTo(l, blue->id, m, encodeMatchStart(m, true, red->id));
    // False means red's turn. It follows the start message, so each client knows its colour before
    // it hears whose turn it is.
    const size_t n = encodeTurn(m, false);
    sendTo(l, red->id, m, n);
    sendTo(l, blue->id, m, n);
    announceStatus(l, *red);
    announceStatus(l, *blue);
    logLine(l->log, l->logUser, "match #%u (red) vs #%u (blue) starts (%zu matches)", red->id, blue->id,
            l->matches.size());
}

// The sender gets no answer: a refused message shows only in the counter and the log.
static void ignore(Lobby* l, const LobbyPlayer* p, const char* what) {
    l->stats.ignored++;
    logLine(l->log, l->logUser, "ignored from #%u: %s", p->id, what);
}

static void setName(Lobby* l, LobbyPlayer* p, const ClientMessage& msg) {
    uint8_t clean[LobbyNameMax];
    const size_t n = cleanPlayerName(msg.name, msg.nameLength, clean);
    // The comparison uses the cleaned name, so a new spelling that cleans to the same text causes
    // no broadcast. An empty result is a valid name and stands for the default.
    if (p->name.size() == n && std::equal(clean, clean + n, p->name.begin())) return;
    p->name.assign(reinterpret_cast<const char*>(clean), n);
    uint8_t m[LobbyMessageMax];
    broadcastExcept(l, p->id, m, encodeNameOf(m, *p));
    if (n) logLine(l->log, l->logUser, "name #%u: \"%s\"", p->id, p->name.c_str());
    else logLine(l->log, l->logUser, "name #%u: (default)", p->id);
}

// The tests run before anything changes, and the one for an absent player comes before q is read.
// Only the same direction counts as already open, so two players may invite each other.
static void invite(Lobby* l, LobbyPlayer* p, PlayerId to) {
    LobbyPlayer* q = findPlayer(l, to);
    if (to == p->id) return ignore(l, p, "invitation to itself");
    if (!q) return ignore(l, p, "invitation to an absent player");
    if (p->opponent) return ignore(l, p, "invitation while in a match");
    if (q->opponent) return ignore(l, p, "invitation to a busy player");
    if (p->invited.count(to)) return ignore(l, p, "invitation already open");
    if (p->invited.size() >= l->limits.maxOpenInvites) return ignore(l, p, "too many open invitations");
    p->invited.insert(to);
    q->invitedBy.insert(p->id);
    uint8_t m[LobbyFixedMessageMax];
    sendTo(l, to, m, encodeInviteReceived(m, p->id));
    logLine(l->log, l->logUser, "invite #%u -> #%u", p->id, to);
}

static void accept(Lobby* l, LobbyPlayer* p, PlayerId from, double now) {
    LobbyPlayer* q = findPlayer(l, from);
    // This also catches an invitation withdrawn in the meantime, because withdrawing erases it
    // from invitedBy.
    if (!q || !p->invitedBy.count(from)) return ignore(l, p, "acceptance of an invitation never made");
    // Open invitations are withdrawn when either side starts a match, so
    // both are free here.
    startMatch(l, q, p, now);
}

// The coin is placed only after the tests for match, column and turn; a full column shows as a
// negative row and leaves the turn with the same player.
static void dropCoin(Lobby* l, LobbyPlayer* p, uint8_t column, double now) {
    if (!p->opponent) return ignore(l, p, "drop outside a match");
    LobbyMatch& match = *matchOf(l, p);
    const bool blue = match.blue == p->id;
    if (column >= BoardColumns) return ignore(l, p, "drop into a column that does not exist");
    if (blue != match.blueToMove) return ignore(l, p, "drop out of turn");
    const Cell mover = blue ? CellBlue : CellRed;
    const int row = dropIntoColumn(&match.board, column, mover);
    if (row < 0) return ignore(l, p, "drop into a full column");
    match.moves++;
    l->stats.moves++;
    uint8_t m[LobbyFixedMessageMax];
    size_t n = encodeCoinPlaced(m, column, static_cast<uint8_t>(row), blue);
    sendTo(l, match.red, m, n);
    sendTo(l, match.blue, m, n);
    // The win is tested before the full board, so a winning coin in the last free cell is a win
    // and not a stalemate. Either ending destroys the match, hence the immediate return.
    if (checkWin(&match.board, column, row, mover))
        return endMatch(l, &match, blue ? ResultBlueWins : ResultRedWins, 0);
    if (boardFull(&match.board)) return endMatch(l, &match, ResultStalemate, 0);
    match.blueToMove = !blue;
    // Restarts the move clock without touching the heap. With a limit of 30 s, a match begun at 0
    // has an entry due at 30; after a move at 20, that entry is replaced by one due at 50 when it
    // comes up.
    match.turnStarted = now;
    n = encodeTurn(m, match.blueToMove);
    sendTo(l, match.red, m, n);
    sendTo(l, match.blue, m, n);
}

static void removePlayer(Lobby* l, LobbyPlayer* p, const char* why) {
    // Copied because the erase below destroys the player, while the id is still needed for the
    // broadcast and the log.
    const PlayerId id = p->id;
    // The match must end while the leaver is still in players, since closeMatch looks up both
    // sides. The opponent thus hears of the match's end before it hears that the player left.
    if (p->opponent) endMatch(l, matchOf(l, p), ResultAbandoned, id);
    withdrawInvitations(l, p);
    l->players.erase(id);
    l->stats.leaves++;
    uint8_t m[LobbyFixedMessageMax];
    broadcastExcept(l, 0, m, encodePlayerLeft(m, id));
    logLine(l->log, l->logUser, "leave #%u%s (%zu players)", id, why, l->players.size());
}

PlayerId lobbyConnect(Lobby* l, double now, const char* from) {
    // Done first, so that the statuses sent to the newcomer do not show players as busy in a match
    // whose time is up.
    lobbyEndOverdueMatches(l, now);
    // The counter reaches 0 by wrapping round after the largest id. It then stays there, so ids
    // are never handed out twice.
    if (l->nextId == 0) {
        logLine(l->log, l->logUser, "refused %s: no player ids left", from ? from : "a peer");
        return 0;
    }
    const PlayerId id = l->nextId++;
    // The newcomer hears of everyone present before anyone hears of it, each
    // player announced before it is named.
    uint8_t m[LobbyMessageMax];
    for (const auto& [otherId, other] : l->players) {
        sendTo(l, id, m, encodePlayerJoined(m, otherId));
        sendTo(l, id, m, encodeNameOf(m, other));
        sendTo(l, id, m, encodePlayerStatus(m, otherId, other.opponent != 0));
    }
    broadcastExcept(l, id, m, encodePlayerJoined(m, id));
    // Inserted only after the loop above, which would otherwise announce the newcomer to itself.
    LobbyPlayer& p = l->players[id];
    p.id = id;
    p.budget = l->limits.budgetBurst;
    p.budgetTime = now;
    l->stats.joins++;
    logLine(l->log, l->logUser, "join #%u from %s (%zu players)", id, from ? from : "?", l->players.size());
    return id;
}

// Unlike lobbyConnect, this sends the new player no list of those present and sets up no budget,
// as lobbyReceive does not charge computer players.
PlayerId lobbyAddComputer(Lobby* l, const std::string& name) {
    if (l->nextId == 0) {
        logLine(l->log, l->logUser, "refused computer player \"%s\": no player ids left", name.c_str());
        return 0;
    }
    const PlayerId id = l->nextId++;
    LobbyPlayer& p = l->players[id];
    p.id = id;
    p.computer = true;
    // Held to the rule of every shown name, which also bounds its message.
    uint8_t clean[LobbyNameMax];
    p.name.assign(reinterpret_cast<const char*>(clean),
                  cleanPlayerName(reinterpret_cast<const uint8_t*>(name.data()), name.size(), clean));
    uint8_t m[LobbyMessageMax];
    broadcastExcept(l, id, m, encodePlayerJoined(m, id));
    broadcastExcept(l, id, m, encodeNameOf(m, p));
    l->stats.joins++;
    logLine(l->log, l->logUser, "join #%u: computer player \"%s\" (%zu players)", id, p.name.c_str(),
            l->players.size());
    return id;
}

// Takes cost from the player's budget: false when the message must be
// dropped. Disconnects (and removes) a player deep in debt.
static bool spendBudget(Lobby* l, LobbyPlayer* p, double cost, double now) {
    const LobbyLimits& lim = l->limits;
    // Refills for the time passed, up to the burst. With a burst of 20 and 10 per second, a budget
    // of 5 is 10 after half a second and 20 after two.
    if (now > p->budgetTime)
        p->budget = std::min(lim.budgetBurst, p->budget + (now - p->budgetTime) * lim.budgetPerSecond);
    // The time never moves back, or the same interval would be credited twice.
    p->budgetTime = std::max(p->budgetTime, now);
    // Dropped messages are charged too, so a sender that keeps flooding sinks deeper into debt,
    // while one that pauses earns its way out.
    p->budget -= cost;
    if (p->budget >= 0) {
        if (p->overBudget)
            logLine(l->log, l->logUser, "#%u back within its message budget after %llu dropped messages", p->id,
                    static_cast<unsigned long long>(p->dropped));
        p->overBudget = false;
        p->dropped = 0;
        return true;
    }
    l->stats.dropped++;
    p->dropped++;
    // Logged only on going over, so a flood does not fill the log as well.
    if (!p->overBudget) logLine(l->log, l->logUser, "#%u is over its message budget: dropping its messages", p->id);
    p->overBudget = true;
    if (p->budget < -lim.floodDebt) {
        l->stats.kicked++;
        char why[64];
        snprintf(why, sizeof why, ", disconnected for flooding (%llu messages dropped)",
                 static_cast<unsigned long long>(p->dropped));
        // The connection goes first, so that nothing more reaches the peer.
        emit(l, OutDisconnect, p->id, nullptr, 0);
        // The player no longer exists after this; the false returned below tells lobbyReceive to
        // stop using its pointer.
        removePlayer(l, p, why);
    }
    return false;
}

void lobbyReceive(Lobby* l, PlayerId id, const uint8_t* data, size_t size, double now) {
    // Runs before the message is looked at, so a move cannot beat a deadline already reached. With
    // a turn begun at 100 and a limit of 30, a drop at 130 finds the match over and is ignored.
    lobbyEndOverdueMatches(l, now);
    LobbyPlayer* p = findPlayer(l, id);
    if (!p) return;
    ClientMessage msg;
    const bool valid = decodeClientMessage(data, size, &msg);
    // Malformed messages cost 1 like ordinary ones, so garbage uses up the budget too.
    const double cost = valid && msg.type == MsgSetName ? l->limits.nameCost : 1;
    if (!p->computer && !spendBudget(l, p, cost, now)) return;
    if (!valid) {
        char what[64];
        // Tested apart because the other text reads data[0], which an empty message does not have.
        if (size == 0) snprintf(what, sizeof what, "empty message");
        else snprintf(what, sizeof what, "malformed message (type %u, %zu bytes)", data[0], size);
        return ignore(l, p, what);
    }
    switch (msg.type) {
    case MsgSetName: return setName(l, p, msg);
    case MsgInvite: return invite(l, p, msg.id);
    case MsgAcceptInvite: return accept(l, p, msg.id, now);
    case MsgDropCoin: return dropCoin(l, p, msg.column, now);
    }
}

void lobbyDisconnect(Lobby* l, PlayerId id) {
    // An unknown id does nothing, so a disconnect reported after spendBudget has already removed
    // the player is harmless.
    if (LobbyPlayer* p = findPlayer(l, id)) removePlayer(l, p, "");
}

// The two are cleared together, because the entries in out are offsets into outBytes.
void lobbyClearOutput(Lobby* l) {
    l->out.clear();
    l->outBytes.clear();
}

// Returns 0, with nothing written, for an absent player; otherwise the message's length.
size_t lobbyPlayerNameMessage(const Lobby* l, PlayerId id, uint8_t* out) {
    auto it = l->players.find(id);
    return it == l->players.end() ? 0 : encodeNameOf(out, it->second);
}

void lobbyEndOverdueMatches(Lobby* l, double now) {
    std::vector<LobbyDeadline>& heap = l->deadlines;
    // Switched off since: no match may end by a clock it was not given.
    if (l->limits.moveSeconds <= 0) return heap.clear();
    while (!heap.empty() && heap.front().due <= now) {
        // Moves the earliest entry to the back, where it is copied before being removed.
        std::pop_heap(heap.begin(), heap.end(), dueLater);
        const LobbyDeadline due = heap.back();
        heap.pop_back();
        auto it = l->matches.find(due.red);
        // Ending a match leaves its entry in the heap. If #4 was red in match 7 and is now red in
        // match 9, the entry with serial 7 is discarded here and does not end the new match.
        if (it == l->matches.end() || it->second.serial != due.serial) continue;  // that match has ended
        LobbyMatch& match = it->second;
        // The new entry is due after now, so the loop does not meet it again and comes to an end.
        // Each entry removed for a running match is replaced by one at most, which keeps it at one
        // per match.
        if (match.turnStarted + l->limits.moveSeconds > now) pushDeadline(l, match);  // a move came in time
        else endOnTime(l, &match);
    }
}

// The wait may be too short, as the top entry can belong to an ended match or an earlier turn.
// That costs the caller a needless call of lobbyEndOverdueMatches, which then removes or renews
// the entry.
double lobbyDeadlineWait(const Lobby* l, double now) {
    if (l->deadlines.empty()) return std::numeric_limits<double>::infinity();
    return std::max(0.0, l->deadlines.front().due - now);
}

// The move clock's part of lobbyCheck.
static std::string checkDeadlines(const Lobby* l) {
    if (l->limits.moveSeconds <= 0) return "";
    if (!std::is_heap(l->deadlines.begin(), l->deadlines.end(), dueLater)) return "the deadlines out of heap order";
    std::unordered_map<PlayerId, int> entries;
    for (const LobbyDeadline& d : l->deadlines) {
        auto m = l->matches.find(d.red);
        if (m == l->matches.end() || m->second.serial != d.serial) continue;
        // An earlier deadline is normal after a move, as it is renewed when it comes up. A later
        // one would let a turn overrun its limit.
        if (d.due > m->second.turnStarted + l->limits.moveSeconds) return "a deadline later than its turn's";
        entries[d.red]++;
    }
    for (const auto& [red, m] : l->matches) {
        auto e = entries.find(red);
        if (e == entries.end() || e->second != 1) return "a match without one deadline entry";
    }
    return "";
}

// Returns an empty string when the state is consistent, otherwise the first contradiction found.
// It changes nothing.
std::string lobbyCheck(const Lobby* l) {
    char why[160];
    size_t busy = 0;
    for (const auto& [id, p] : l->players) {
        if (p.id != id) return "a player filed under another id";
        if (id >= l->nextId || id == 0) return "an id never given out";
        if (p.opponent) {
            busy++;
            auto q = l->players.find(p.opponent);
            if (q == l->players.end() || q->second.opponent != id) {
                snprintf(why, sizeof why, "#%u plays #%u, who does not play it", id, p.opponent);
                return why;
            }
            auto m = l->matches.find(id);
            // The same two lookups as in matchOf: under the player's own id, then under its
            // opponent's.
            if (m == l->matches.end()) m = l->matches.find(p.opponent);
            if (m == l->matches.end()) return "a busy player without a match";
            if (!(m->second.red == id && m->second.blue == p.opponent) &&
                !(m->second.blue == id && m->second.red == p.opponent))
                return "a match of other players";
            if (!p.invited.empty() || !p.invitedBy.empty()) return "a busy player with open invitations";
        }
        if (p.invited.size() > l->limits.maxOpenInvites) return "too many open invitations";
        for (PlayerId to : p.invited) {
            auto q = l->players.find(to);
            if (q == l->players.end() || !q->second.invitedBy.count(id)) return "an invitation known to one side";
        }
        for (PlayerId from : p.invitedBy) {
            auto q = l->players.find(from);
            if (q == l->players.end() || !q->second.invited.count(id)) return "an invitation known to one side";
        }
    }
    // Each match accounts for two busy players, so 3 matches need exactly 6. This also reveals a
    // match whose players no longer know of it.
    if (busy != 2 * l->matches.size()) return "matches and busy players do not add up";
    for (const auto& [red, m] : l->matches) {
        if (m.red != red || m.red == m.blue) return "a match filed under another id";
        if (m.serial == 0 || m.serial > l->stats.matchesStarted) return "a match serial never given out";
        int coins = 0;
        for (uint8_t c : m.board.cells) coins += c != CellEmpty;
        // Red moves first, so an odd number of coins means that blue is to move: after 3 coins,
        // red has played two and blue one.
        if (coins != m.moves || m.blueToMove != (m.moves % 2 == 1)) return "a board out of step with its moves";
    }
    return checkDeadlines(l);
}
