// Several peers, and now and then a computer player, sending random messages to
// the lobby's state machine while time passes and the move clock ends the
// matches of players who stop: no crash, no leak, its invariants hold after
// every event, no match outlives its deadline nor does the host's wait for the
// clock pass one, and no client is told anything it could not make sense of
// (an id before its join, a coin outside a match or off the lowest free row),
// also when its connection has no room and its outbox holds its messages for
// a while; once everything held is let through, every client's list is the
// lobby's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "protocol/messages.h"
#include "server/lobby.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/server/lobby_driver.h"

namespace {

void check(const LobbyDriver& d) {
    const std::string why = lobbyCheck(&d.lobby);
    if (!why.empty() || !d.fault.empty()) {
        fprintf(stderr, "lobby fault: %s%s\n", why.c_str(), d.fault.c_str());
        abort();
    }
    // Time passes only in steps that run the clock, so between events no
    // match is past its deadline.
    const double wait = lobbyDeadlineWait(&d.lobby, d.now);
    for (const auto& [red, match] : d.lobby.matches) {
        const double deadline = match.turnStarted + d.lobby.limits.moveSeconds;
        if (deadline <= d.now || wait > deadline - d.now) {
            fprintf(stderr, "lobby fault: match #%u past its deadline, or the wait for the clock past it\n", red);
            abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LobbyDriver d;
    // Small limits, so that budgets, kicks and the invitation cap are reached.
    d.lobby.limits.budgetBurst = 12;
    d.lobby.limits.budgetPerSecond = 4;
    d.lobby.limits.nameCost = 3;
    d.lobby.limits.floodDebt = 24;
    d.lobby.limits.maxOpenInvites = 3;
    // A move clock that a few steps of time run out.
    d.lobby.limits.moveSeconds = 3;
    d.log.reserve(64);
    FuzzInput in{data, size};
    std::vector<PlayerId> ids;  // every id given out, gone or not
    auto pickId = [&](uint8_t b) -> PlayerId {
        if (ids.empty() || b >= 0xf0) return b;  // now and then a raw id
        return ids[b % ids.size()];
    };
    while (in.more()) {
        const uint8_t op = in.byte();
        const PlayerId who = pickId(in.byte());
        switch (op % 8) {
        case 0:
            // Now and then a computer player, whose messages are the lobby's
            // own and spend no budget.
            if (op & 0x80 && d.computers.size() < 2) ids.push_back(d.addComputer("Computer"));
            else if (d.clients.size() < 8) ids.push_back(d.connect());
            break;
        case 1: d.disconnect(who); break;
        case 2: {
            Bytes m = {MsgSetName};
            for (uint8_t n = in.byte() % 40; n && in.more(); n--) m.push_back(in.byte());
            d.send(who, m);
            break;
        }
        case 3:
        case 4: {
            Bytes m(5);
            encodeInvite(m.data(), pickId(in.byte()));
            if (op % 8 == 4) m[0] = MsgAcceptInvite;
            d.send(who, m);
            break;
        }
        case 5:
        case 6: d.send(who, Bytes{MsgDropCoin, static_cast<uint8_t>(in.byte() % 9)}); break;
        default:
            if (op & 0x80) {
                Bytes m;
                for (uint8_t n = in.byte() % 12; n && in.more(); n--) m.push_back(in.byte());
                d.send(who, m);
            } else if (op & 0x40) {
                // The connection's room changes, or held messages go.
                const uint8_t b = in.byte();
                if (b & 1) d.setRoom(who, static_cast<ClientRoom>((b >> 1) % 3));
                else d.release(who, b >> 1);
            } else {
                d.now += in.byte() * 0.05;
                d.runClock();
            }
        }
        d.log.clear();
        check(d);
    }
    for (const auto& [id, view] : d.clients) {
        d.release(id);
        const std::string why = d.listFault(id);
        if (!why.empty()) {
            fprintf(stderr, "lobby fault: %s\n", why.c_str());
            abort();
        }
    }
    check(d);
    while (!d.clients.empty()) {
        d.disconnect(d.clients.begin()->first);
        check(d);
    }
    // Only the computer players stay (with their matches with each other,
    // which check() has seen to be between players present).
    if (d.lobby.players.size() != d.computers.size()) {
        fprintf(stderr, "lobby fault: players or matches left after everyone left\n");
        abort();
    }
    return 0;
}
