/*
 * Decides whether a connection request may go ahead and keeps the half-open and established
 * counts, per address and in total, in step with a table of slots. An admitted request is counted
 * at once and stays awaited until it is reported opened or refused. Opening ties the count to a
 * slot and queues a deadline; establishing or closing then moves or removes it. Dropped requests
 * are gathered into spells, which the periodic sweep ends, along with forgetting quiet addresses.
 */
#include "server/admission.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "server/log_line.h"

std::string admissionAddressText(uint32_t address) {
    uint8_t b[4];
    memcpy(b, &address, sizeof b);
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

void admissionInit(Admission* a, const AdmissionLimits& limits, size_t slots) {
    // The log callback is set before this call, so it is carried over the reset that clears
    // everything else.
    void (*log)(void*, const char*) = a->log;
    void* logUser = a->logUser;
    *a = Admission{};
    a->limits = limits;
    a->log = log;
    a->logUser = logUser;
    a->slots.resize(slots);
}

// Counts a drop into a spell; true when the drop starts it.
static bool spellDrop(AdmissionSpell* s, double now) {
    // The gap is not looked at here: a drop that comes before the sweep has ended the spell still
    // extends it.
    const bool starts = !s->active;
    if (starts) *s = AdmissionSpell{.active = true, .startedAt = now};
    s->lastAt = now;
    s->dropped++;
    return starts;
}

static bool spellOver(const AdmissionSpell& s, const AdmissionLimits& lim, double now) {
    return s.active && now - s.lastAt > lim.spellGapSeconds;
}

// Logs the end of an address's spell, with its counts.
static void endSpell(Admission* a, uint32_t address, AdmissionAddress* r) {
    // A reference into r, so the spell can be reset only after its counts are logged. Drops for
    // the rate have no counter and are the remainder: 10 dropped, 3 for connections and 2 for
    // handshakes leave 5.
    const AdmissionSpell& s = r->spell;
    logLine(a->log, a->logUser,
            "no longer dropping connection requests from %s: %llu dropped in %.1f s (%llu over the rate, %llu at "
            "the connection limit, %llu at its share of handshakes)",
            admissionAddressText(address).c_str(), static_cast<unsigned long long>(s.dropped), s.lastAt - s.startedAt,
            static_cast<unsigned long long>(s.dropped - s.overConnections - s.overHandshakes),
            static_cast<unsigned long long>(s.overConnections), static_cast<unsigned long long>(s.overHandshakes));
    r->spell = AdmissionSpell{};
}

static AdmissionVerdict dropFromAddress(Admission* a, uint32_t address, AdmissionAddress* r, AdmissionVerdict why,
                                        double now) {
    const AdmissionLimits& lim = a->limits;
    // Comes before the switch because starting a spell replaces the whole struct, which would wipe
    // a reason counter raised earlier.
    const bool starts = spellDrop(&r->spell, now);
    char reason[96] = "";
    switch (why) {
    case DropOverConnections:
        a->stats.overConnections++;
        r->spell.overConnections++;
        if (starts) snprintf(reason, sizeof reason, "at its limit of %d connections", lim.maxPerAddress);
        break;
    case DropOverHandshakes:
        a->stats.overHandshakes++;
        r->spell.overHandshakes++;
        if (starts)
            snprintf(reason, sizeof reason, "at its share of %zu connections in their handshake",
                     lim.maxHalfOpenPerAddress);
        break;
    case DropOverRate:
        a->stats.overRate++;
        if (starts) snprintf(reason, sizeof reason, "over its rate of %g a second", lim.connectRate);
        break;
    case AdmitRequest:
    case DropHandshakesFull: break;  // not an address's own limit
    }
    if (starts)
        logLine(a->log, a->logUser, "dropping connection requests from %s: %s", admissionAddressText(address).c_str(),
                reason);
    return why;
}

static bool capReached(const Admission* a) { return a->limits.maxHalfOpen && a->halfOpen >= a->limits.maxHalfOpen; }

// The address's own spell is left alone, since the cap is shared by all addresses; one spell
// covers the drops of all of them.
static AdmissionVerdict dropForCap(Admission* a, double now) {
    a->stats.handshakesFull++;
    if (spellDrop(&a->capSpell, now))
        logLine(a->log, a->logUser,
                "dropping connection requests: %zu connections in their handshake, the most allowed",
                a->limits.maxHalfOpen);
    return DropHandshakesFull;
}

// Counts the connection before it has a slot. Until the report comes, awaiting stands in for the
// slot, and admissionCheck counts it that way.
static AdmissionVerdict admit(Admission* a, uint32_t address, AdmissionAddress* r, double now) {
    r->lastSeen = std::max(r->lastSeen, now);
    r->halfOpen++;
    a->halfOpen++;
    a->awaiting = true;
    a->awaitingAddress = address;
    a->stats.admitted++;
    return AdmitRequest;
}

AdmissionVerdict admissionRequest(Admission* a, uint32_t address, double now) {
    const AdmissionLimits& lim = a->limits;
    // The caller reports each admitted request before the next; one it did
    // not is taken as refused, so that no count is left behind.
    if (a->awaiting) admissionRefused(a, a->awaitingAddress);
    // Looked up only after the call above, which may erase an address and so invalidate an
    // iterator to it.
    auto it = a->addresses.find(address);
    if (it == a->addresses.end()) {
        // Taken before the newcomer is inserted, so it tells whether the table was full without
        // it.
        const bool full = a->addresses.size() >= lim.maxAddresses;
        if (full) {
            // No room to remember a newcomer's requests: it is held to the
            // handshake cap alone, which keeps the rest of the lobby for
            // players past their handshake whatever the table holds.
            if (capReached(a)) return dropForCap(a, now);
            a->stats.unchecked++;
            // In this spell the dropped field counts requests that got past the cap and were let
            // in, not drops.
            if (spellDrop(&a->fullSpell, now))
                logLine(a->log, a->logUser,
                        "address table full (%zu addresses): requests from new addresses held to the cap alone",
                        a->addresses.size());
        }
        it = a->addresses.emplace(address, AdmissionAddress{.tokens = lim.connectBurst, .tokensAt = now}).first;
        if (full) {
            // The first request is paid for although it was not checked; the next one finds the
            // entry and goes through all the limits below.
            if (lim.connectRate > 0) it->second.tokens -= 1;
            return admit(a, address, &it->second, now);
        }
    }
    AdmissionAddress& r = it->second;
    // Refills for the time passed, up to the burst. At 10 a second, an address with 0 tokens at
    // 5.0 s has 3 at 5.3 s, and 2 once a request is admitted. A time that runs backwards takes
    // nothing away.
    if (lim.connectRate > 0 && now > r.tokensAt)
        r.tokens = std::min(lim.connectBurst, r.tokens + (now - r.tokensAt) * lim.connectRate);
    // Moved on even when the request is dropped later, so that no stretch of time is credited
    // twice.
    r.tokensAt = std::max(r.tokensAt, now);
    r.lastSeen = std::max(r.lastSeen, now);
    if (lim.maxPerAddress > 0 && r.halfOpen + r.established >= lim.maxPerAddress)
        return dropFromAddress(a, address, &r, DropOverConnections, now);
    // Half-open connections count in the test above too, so this one decides only when
    // maxPerAddress is 0 or larger than the share; with the defaults, 32 and 128, the connection
    // limit is reached first.
    if (lim.maxHalfOpenPerAddress > 0 && static_cast<size_t>(r.halfOpen) >= lim.maxHalfOpenPerAddress)
        return dropFromAddress(a, address, &r, DropOverHandshakes, now);
    if (lim.connectRate > 0 && r.tokens < 1) return dropFromAddress(a, address, &r, DropOverRate, now);
    if (capReached(a)) return dropForCap(a, now);
    // Paid only once every limit is passed: a dropped request costs no token.
    if (lim.connectRate > 0) r.tokens -= 1;
    return admit(a, address, &r, now);
}

// Lowers the address's count and the total together. The guards matter most for the total, which
// is unsigned and would wrap below zero to a number that reaches any cap.
static void uncountHalfOpen(Admission* a, uint32_t address) {
    auto it = a->addresses.find(address);
    if (it != a->addresses.end() && it->second.halfOpen > 0) it->second.halfOpen--;
    if (a->halfOpen > 0) a->halfOpen--;
}

// An address that has just lost its last connection while the table holds
// more than its share is forgotten at once: it was taken in over the bound
// only because it had a connection.
static void forgetIfOver(Admission* a, uint32_t address) {
    auto it = a->addresses.find(address);
    if (it == a->addresses.end() || a->addresses.size() <= a->limits.maxAddresses) return;
    AdmissionAddress& r = it->second;
    if (r.halfOpen || r.established) return;
    // Ended before the erase, so that the spell's closing line is logged before its counts are
    // lost.
    if (r.spell.active) endSpell(a, address, &r);
    a->addresses.erase(it);
    a->stats.forgotten++;
}

void admissionRefused(Admission* a, uint32_t address) {
    // A report that does not match the awaited request changes nothing, so a second one cannot
    // lower the counts twice.
    if (!a->awaiting || a->awaitingAddress != address) return;
    a->awaiting = false;
    a->stats.refused++;
    uncountHalfOpen(a, address);
    forgetIfOver(a, address);
}

void admissionOpened(Admission* a, size_t slot, uint32_t address, uint32_t tag, double now) {
    // A report turned away here leaves the request awaited; the next admissionRequest then takes
    // it as refused.
    if (slot >= a->slots.size() || !a->awaiting || a->awaitingAddress != address) return;
    a->awaiting = false;
    AdmissionSlot& s = a->slots[slot];
    if (s.state == SlotHalfOpen && s.address == address && s.tag == tag) {
        // A repeated request of a handshake in progress: ENet kept the
        // connection it has, and so does the count.
        a->stats.refused++;
        uncountHalfOpen(a, address);
        return;
    }
    // The connection the slot held ended without a word from ENet (a
    // request withdrawn in its handshake, or ENet's own time-out).
    if (s.state != SlotFree) admissionClosed(a, slot, now);
    // The half-open count was raised in admit, and the slot now stands for it. The serial is fresh
    // for each handshake, so a deadline left from an earlier one in this slot will not match.
    s = {.state = SlotHalfOpen, .address = address, .tag = tag, .handshake = a->nextHandshake++};
    // Every deadline is the same time ahead, so appending keeps the queue in order as long as now
    // does not go back.
    a->handshakes.push_back({.at = now + a->limits.handshakeSeconds, .slot = slot, .handshake = s.handshake});
}

void admissionEstablished(Admission* a, size_t slot, uint32_t address) {
    if (slot >= a->slots.size()) return;
    AdmissionSlot& s = a->slots[slot];
    // A repeated report would otherwise count the connection twice.
    if (s.state == SlotEstablished) return;
    if (s.state == SlotHalfOpen) {
        uncountHalfOpen(a, s.address);
        // The slot's own address wins over the argument, so the count moves within the entry that
        // held it as half-open.
        address = s.address;
    }
    // Every address with a connection is remembered, whatever the table's
    // size: their number is bounded by the slots.
    a->addresses[address].established++;
    // Clears the handshake serial as well; the deadline still queued is skipped when it comes up.
    s = {.state = SlotEstablished, .address = address};
}

void admissionClosed(Admission* a, size_t slot, double now) {
    if (slot >= a->slots.size()) return;
    AdmissionSlot& s = a->slots[slot];
    if (s.state == SlotFree) return;
    // Copied because the slot is freed first, while its old state and address still decide which
    // count goes down.
    const AdmissionSlot before = s;
    s = AdmissionSlot{};
    if (before.state == SlotHalfOpen) uncountHalfOpen(a, before.address);
    auto it = a->addresses.find(before.address);
    if (it == a->addresses.end()) return;
    if (before.state == SlotEstablished && it->second.established > 0) it->second.established--;
    // The quiet time before an address is forgotten runs from the end of its latest connection,
    // not just from its latest request.
    it->second.lastSeen = std::max(it->second.lastSeen, now);
    forgetIfOver(a, before.address);
}

// Deadlines are not removed when a handshake ends, only skipped here. If handshake 7 in slot 4
// closed and 9 took the slot, the entry for 7 is passed over and 9 keeps its own deadline. Each
// entry is popped once, so a slot is reported once per handshake, and it stays half-open until
// admissionClosed.
void admissionExpired(Admission* a, double now, std::vector<size_t>* out) {
    while (!a->handshakes.empty() && a->handshakes.front().at <= now) {
        const AdmissionDeadline d = a->handshakes.front();
        a->handshakes.pop_front();
        const AdmissionSlot& s = a->slots[d.slot];
        if (s.state != SlotHalfOpen || s.handshake != d.handshake) continue;  // done or gone meanwhile
        a->stats.givenUp++;
        out->push_back(d.slot);
    }
}

void admissionSweep(Admission* a, double now) {
    if (now < a->nextSweep) return;
    const AdmissionLimits& lim = a->limits;
    a->nextSweep = now + lim.sweepSeconds;
    for (auto it = a->addresses.begin(); it != a->addresses.end();) {
        AdmissionAddress& r = it->second;
        // Ending the spell first lets a quiet address be logged and forgotten in the same pass;
        // one with a spell still active is kept, so its counts are not lost.
        if (spellOver(r.spell, lim, now)) endSpell(a, it->first, &r);
        if (!r.spell.active && !r.halfOpen && !r.established && now - r.lastSeen >= lim.forgetSeconds) {
            it = a->addresses.erase(it);
            a->stats.forgotten++;
        } else {
            ++it;
        }
    }
    // The two shared spells belong to no address, so they are ended apart from the loop.
    if (spellOver(a->capSpell, lim, now)) {
        logLine(a->log, a->logUser,
                "no longer dropping connection requests for the handshake cap: %llu dropped in %.1f s",
                static_cast<unsigned long long>(a->capSpell.dropped), a->capSpell.lastAt - a->capSpell.startedAt);
        a->capSpell = AdmissionSpell{};
    }
    if (spellOver(a->fullSpell, lim, now)) {
        logLine(a->log, a->logUser,
                "address table has room again: %llu requests from new addresses taken unchecked in %.1f s",
                static_cast<unsigned long long>(a->fullSpell.dropped), a->fullSpell.lastAt - a->fullSpell.startedAt);
        a->fullSpell = AdmissionSpell{};
    }
}

// Recounts the connections from the slots and compares both ways: each known address against the
// recount, then each counted address against the table. The first mismatch is returned.
std::string admissionCheck(const Admission* a) {
    std::unordered_map<uint32_t, std::pair<int, int>> counted;  // half-open and established, by address
    size_t halfOpen = 0;
    for (const AdmissionSlot& s : a->slots) {
        if (s.state == SlotHalfOpen) {
            counted[s.address].first++;
            halfOpen++;
        } else if (s.state == SlotEstablished) {
            counted[s.address].second++;
        }
    }
    // An admitted request not yet reported on is in the counts but in no slot.
    if (a->awaiting) {
        counted[a->awaitingAddress].first++;
        halfOpen++;
    }
    char what[160];
    if (halfOpen != a->halfOpen) {
        snprintf(what, sizeof what, "%zu half-open counted, %zu in the slots", a->halfOpen, halfOpen);
        return what;
    }
    if (a->limits.maxHalfOpen && a->halfOpen > a->limits.maxHalfOpen) return "more half-open than the cap";
    for (const auto& [address, r] : a->addresses) {
        const auto c = counted.find(address);
        const std::pair<int, int> want = c == counted.end() ? std::pair<int, int>{0, 0} : c->second;
        if (r.halfOpen != want.first || r.established != want.second) {
            snprintf(what, sizeof what, "%s counts %d half-open and %d established, the slots %d and %d",
                     admissionAddressText(address).c_str(), r.halfOpen, r.established, want.first, want.second);
            return what;
        }
        // The small margin allows for rounding in the fractional refills.
        if (r.tokens < -1e-9 || r.tokens > a->limits.connectBurst + 1e-9)
            return admissionAddressText(address) + " has tokens out of range";
    }
    for (const auto& [address, c] : counted)
        if (!a->addresses.count(address)) return admissionAddressText(address) + " has connections but is not known";
    // Beyond maxAddresses there can be one address per slot and one for the awaited request: 16384
    // with 100 slots allows 16485.
    if (a->addresses.size() > a->limits.maxAddresses + a->slots.size() + 1) return "address table over its bound";
    return "";
}
