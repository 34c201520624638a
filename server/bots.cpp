#include "server/bots.h"

#include <chrono>
#include <limits>
#include <thread>

#include "ai/split_mix.h"
#include "server/log_line.h"

std::string lobbyBotName(ComputerLevel level) { return std::string("Computer (") + computerLevelName(level) + ")"; }

namespace {

// The handlers' context: the computer player a message is for, and when it
// came.
struct Hearing {
    LobbyBots* bots = nullptr;  // the players it is one of
    LobbyBot* bot = nullptr;    // the player the message came to
    double at = 0;              // the lobby's clock when it came
};

Hearing& hearingOf(void* context) { return *static_cast<Hearing*>(context); }

// A step of splitmix64: a fresh seed for each move from one running value.
uint64_t nextSeed(LobbyBots* bots) { return splitMixNext(&bots->seed); }

void onInviteReceived(void* context, PlayerId from) {
    const Hearing& h = hearingOf(context);
    // The lobby sends no invitation to a player in a match; a free one
    // answers after its pause, if the invitation is still open then.
    if (h.bot->inMatch) return;
    h.bot->invitations.push_back({.from = from, .acceptAt = h.at + h.bots->delay});
}

void onMatchStart(void* context, bool playingBlue, PlayerId) {
    LobbyBot& b = *hearingOf(context).bot;
    b.inMatch = true;
    b.blue = playingBlue;
    b.board = {};
    b.thinking = false;
    // Starting a match withdrew every open invitation.
    b.invitations.clear();
}

void onCoinPlaced(void* context, uint8_t column, uint8_t, bool blue) {
    LobbyBot& b = *hearingOf(context).bot;
    if (b.inMatch) dropIntoColumn(&b.board, column, blue ? CellBlue : CellRed);
}

void onTurn(void* context, bool blueToMove) {
    const Hearing& h = hearingOf(context);
    LobbyBot& b = *h.bot;
    if (!b.inMatch || blueToMove != b.blue) return;
    b.thinking = true;
    b.turnAt = h.at;
    startBoardThinking(&b.thinker, &b.board, b.blue ? CellBlue : CellRed, b.level, nextSeed(h.bots),
                       computerThinkingTime(b.level));
}

void onMatchEnd(void* context, LobbyResult) {
    const Hearing& h = hearingOf(context);
    LobbyBot& b = *h.bot;
    // The match ended on the opponent's move or departure: the move being
    // thought about is no longer wanted, and its thread ends on its own.
    if (thinkerBusy(&b.thinker)) h.bots->stats.dropped++;
    dropThinking(&b.thinker);
    b.inMatch = false;
    b.thinking = false;
}

const LobbyHandlers BotHandlers = {
    .onInviteReceived = onInviteReceived,
    .onMatchEnd = onMatchEnd,
    .onTurn = onTurn,
    .onCoinPlaced = onCoinPlaced,
    .onMatchStart = onMatchStart,
};

LobbyBot* findBot(LobbyBots* bots, PlayerId id) {
    for (auto& b : bots->bots)
        if (b->id == id) return b.get();
    return nullptr;
}

// Plays the move once the thinking is over; nothing yet otherwise.
void play(LobbyBots* bots, Lobby* lobby, LobbyBot* b, double now) {
    ComputerMove move;
    std::chrono::microseconds took{0};
    if (!takeThinkerMove(&b->thinker, &move, &took)) return;
    b->thinking = false;
    if (move.column < 0) return;  // a full board: the match is over already
    if (!move.finished) {
        bots->stats.cutShort++;
        logLine(lobby->log, lobby->logUser, "#%u ran out of thinking time after %lld ms: plays the best move found",
                b->id, static_cast<long long>(took.count() / 1000));
    }
    bots->stats.moves++;
    uint8_t m[LobbyFixedMessageMax];
    lobbyReceive(lobby, b->id, m, encodeDropCoin(m, static_cast<uint8_t>(move.column)), now);
}

// Accepts the oldest invitation whose pause is over and that is still open.
void answerInvitations(LobbyBots* bots, Lobby* lobby, LobbyBot* b, const LobbyPlayer& self, double now) {
    while (!b->invitations.empty() && b->invitations.front().acceptAt <= now) {
        const PlayerId from = b->invitations.front().from;
        b->invitations.pop_front();
        // Withdrawn meanwhile (the inviter left or started another match).
        if (!self.invitedBy.count(from)) continue;
        bots->stats.accepted++;
        uint8_t m[LobbyFixedMessageMax];
        lobbyReceive(lobby, b->id, m, encodeAcceptInvite(m, from), now);
        return;
    }
}

}  // namespace

bool addLobbyBots(LobbyBots* bots, Lobby* lobby, const std::vector<ComputerLevel>& levels) {
    bots->seed ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (ComputerLevel level : levels) {
        const PlayerId id = lobbyAddComputer(lobby, lobbyBotName(level));
        if (!id) return false;
        auto b = std::make_unique<LobbyBot>();
        b->id = id;
        b->level = level;
        // Only the deep levels use the solver's table; the others get the
        // smallest one the Thinker makes.
        b->thinker.tableBytes = level >= ComputerHard ? ComputerTableBytes : SolverMinTableBytes;
        bots->bots.push_back(std::move(b));
    }
    return true;
}

bool hearLobbyBot(LobbyBots* bots, PlayerId id, const uint8_t* message, size_t size, double now) {
    LobbyBot* b = findBot(bots, id);
    if (!b) return false;
    Hearing hearing{.bots = bots, .bot = b, .at = now};
    LobbyHandlers handlers = BotHandlers;
    handlers.context = &hearing;
    dispatchLobbyBytes(message, size, &handlers);
    return true;
}

void runLobbyBots(LobbyBots* bots, Lobby* lobby, double now) {
    for (auto& owned : bots->bots) {
        LobbyBot* b = owned.get();
        auto self = lobby->players.find(b->id);
        if (self == lobby->players.end()) continue;
        if (b->thinking) {
            if (now >= b->turnAt + bots->delay) play(bots, lobby, b, now);
        } else if (!self->second.opponent) {
            answerInvitations(bots, lobby, b, self->second, now);
        }
    }
}

double lobbyBotsWait(const LobbyBots* bots, double now) {
    double wait = std::numeric_limits<double>::infinity();
    for (const auto& b : bots->bots) {
        double due = wait;
        if (b->thinking) {
            // Past the pause, only the thinking thread knows when it is done.
            due = b->turnAt + bots->delay - now;
            if (due <= 0) due = LobbyBotPollSeconds;
        } else if (!b->inMatch && !b->invitations.empty()) {
            due = b->invitations.front().acceptAt - now;
        }
        if (due < wait) wait = due > 0 ? due : 0;
    }
    return wait;
}

bool stopLobbyBots(LobbyBots* bots, double timeoutSeconds) {
    for (auto& b : bots->bots) {
        dropThinking(&b->thinker);
        b->thinking = false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (runningThinkers() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return runningThinkers() == 0;
}
