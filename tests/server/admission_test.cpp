// The admission limits driven directly, with the time passed in: bursts and
// refill of the per-address request rate, the per-address connection limit,
// the handshake cap, handshakes given up, forgetting quiet addresses, the
// bounded address table and the log's one line per spell.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "server/admission.h"

namespace {

// 'A', 'B', ... as 10.0.0.1, 10.0.0.2, ... the way ENet holds addresses.
uint32_t addressOf(char who) {
    // 'A' gives 10, 0, 0, 1 and 'C' gives 10, 0, 0, 3. The cast is needed because a braced list
    // does not accept the narrowing from int.
    const uint8_t b[4] = {10, 0, 0, static_cast<uint8_t>(who - 'A' + 1)};
    uint32_t a;
    // Copies the bytes as they lie, so the number depends on the machine's byte order while the
    // order in memory does not. On a little-endian machine 'A' is 0x0100000a.
    memcpy(&a, b, sizeof a);
    return a;
}

// Stands in for the ENet host: gives admitted requests the first free slot
// and reports what becomes of them, as lobby_host does.
struct Driver {
    Admission a;
    std::vector<std::string> log;
    std::map<char, std::deque<size_t>> connections;  // slots of each address, oldest first
    // Each opened connection gets a tag of its own. The same slot reported again with the same tag
    // means the same connection, with another tag a new one.
    uint32_t nextTag = 1;
    std::string fault;  // the first broken invariant

    explicit Driver(const AdmissionLimits& limits, size_t slots = 64) {
        // A lambda without captures converts to a plain function pointer, so the Driver travels
        // through logUser. That pointer is this object's address: a Driver must stay where it was
        // built as long as its admission state is in use.
        a.log = [](void* user, const char* line) { static_cast<Driver*>(user)->log.push_back(line); };
        a.logUser = this;
        admissionInit(&a, limits, slots);
    }
    void check(const char* after) {
        const std::string what = admissionCheck(&a);
        // Only the first fault is kept, with the step it followed, since later ones may be mere
        // consequences of it.
        if (fault.empty() && !what.empty()) fault = std::string(after) + ": " + what;
    }
    // n requests from who; returns how many were admitted (each then opens
    // a slot, or is refused when none is free).
    int ask(char who, int n, double now) {
        int admitted = 0;
        for (int i = 0; i < n; i++) {
            if (admissionRequest(&a, addressOf(who), now) != AdmitRequest) continue;
            admitted++;
            // Ends at the lowest free slot, or at slots.size() when all are taken.
            size_t slot = 0;
            while (slot < a.slots.size() && a.slots[slot].state != SlotFree) slot++;
            if (slot == a.slots.size()) {
                // An admitted request has to be answered by either admissionOpened or
                // admissionRefused before the next one is asked. It still counts in the result,
                // which is about admission, not about slots.
                admissionRefused(&a, addressOf(who));
                continue;
            }
            admissionOpened(&a, slot, addressOf(who), nextTag++, now);
            connections[who].push_back(slot);
        }
        check("ask");
        return admitted;
    }
    // The n oldest half-open connections of who complete their handshake.
    void finish(char who, int n) {
        // Established connections in the list are passed over without using up n, so finishing 2
        // of A's connections after 2 earlier ones completed reaches the third and fourth.
        for (size_t slot : connections[who])
            if (n > 0 && a.slots[slot].state == SlotHalfOpen) {
                admissionEstablished(&a, slot, addressOf(who));
                n--;
            }
        check("finish");
    }
    // The n oldest connections of who end.
    void leave(char who, int n, double now) {
        // A reference, so the pops below change the stored list. With fewer than n connections it
        // ends those there are.
        std::deque<size_t>& mine = connections[who];
        for (; n > 0 && !mine.empty(); n--) {
            admissionClosed(&a, mine.front(), now);
            mine.pop_front();
        }
        check("leave");
    }
    // Gives up the handshakes past their deadline, as the host does.
    int expire(double now) {
        std::vector<size_t> slots;
        // This only lists the late slots; they stay half-open until admissionClosed is called for
        // each.
        admissionExpired(&a, now, &slots);
        for (size_t slot : slots) {
            admissionClosed(&a, slot, now);
            // The list gives slots without their address, so every address's list is searched. A
            // slot left behind would let a later leave close whatever connection has taken that
            // slot since.
            for (auto& [who, mine] : connections) std::erase(mine, slot);
        }
        check("expire");
        return static_cast<int>(slots.size());
    }
    size_t sweep(double now) {
        admissionSweep(&a, now);
        check("sweep");
        return a.addresses.size();
    }
};

enum StepKind {
    Ask,     // who asks n times; expect: how many are admitted
    Finish,  // n of who's handshakes complete
    Leave,   // n of who's connections end
    Expire,  // expect: handshakes given up
    Sweep,   // expect: addresses known after the sweep
};

// One event of a scripted case, at a time in seconds that must not run backwards. Expire and Sweep
// concern all addresses and leave who and n at 0; Finish and Leave have no result, so their expect
// is not read.
struct Step {
    double at;
    StepKind kind;
    char who;
    int n;
    int expect;
};

struct LimitCase {
    const char* what;
    AdmissionLimits limits;
    std::vector<Step> steps;
};

// Zero switches a limit off: with perAddress 0 and halfOpen 0, one address gets 10 connections in
// handshake from a burst of 10. What is not set here, such as the time a handshake may take, keeps
// its default.
AdmissionLimits limits(int perAddress, double rate, size_t halfOpen, size_t halfOpenPerAddress = 0) {
    AdmissionLimits l;
    l.maxPerAddress = perAddress;
    l.connectRate = rate;
    // The burst is one second's worth of requests but at least 1, since a bucket holding less than
    // one request could never admit any: rate 10 gives 10, rate 1 gives 1.
    l.connectBurst = rate > 1 ? rate : 1;
    l.maxHalfOpen = halfOpen;
    l.maxHalfOpenPerAddress = halfOpenPerAddress;
    return l;
}

// The rate of 10 is high enough that the table size, the connection limit and the handshake cap
// decide these cases.
AdmissionLimits smallTable(size_t addresses, int perAddress, size_t halfOpen) {
    AdmissionLimits l = limits(perAddress, 10, halfOpen);
    l.maxAddresses = addresses;
    return l;
}

// Refill, traced at rate 10: ten requests empty the bucket at 0, half a second brings back 5 and
// all are used. At 0.5625 there is 0.625 of a request, too little; at 0.625 there is 1.25, enough
// for one. These times are exact in binary, so rounding cannot tip the result. In the case on
// dropped requests, five rounds admit 2 each and use up the burst of 10, so the sixth gets none
// although both places are free.
const LimitCase LimitCases[] = {
    {"a quiet address may ask for a burst at once", limits(0, 10, 0), {{0, Ask, 'A', 15, 10}}},
    {"requests come back at the rate",
     limits(0, 10, 0),
     {{0, Ask, 'A', 10, 10}, {0.5, Ask, 'A', 10, 5}, {0.5625, Ask, 'A', 1, 0}, {0.625, Ask, 'A', 1, 1}}},
    {"no more than a burst is saved up", limits(0, 10, 0), {{0, Ask, 'A', 10, 10}, {60, Ask, 'A', 20, 10}}},
    {"every address has its own", limits(0, 10, 0), {{0, Ask, 'A', 12, 10}, {0, Ask, 'B', 12, 10}}},
    {"rate 0 is no limit", limits(0, 0, 0), {{0, Ask, 'A', 60, 60}}},
    {"connections of either kind count against the address's limit",
     limits(3, 0, 0),
     {{0, Ask, 'A', 2, 2},
      {0, Finish, 'A', 2, 0},
      {0, Ask, 'A', 5, 1},
      {1, Leave, 'A', 1, 0},
      {1, Ask, 'A', 5, 1},
      {1, Ask, 'B', 5, 3}}},
    {"requests dropped at the connection limit cost no rate",
     limits(2, 10, 0),
     {{0, Ask, 'A', 10, 2},
      {0, Leave, 'A', 2, 0},
      {0, Ask, 'A', 10, 2},
      {0, Leave, 'A', 2, 0},
      {0, Ask, 'A', 10, 2},
      {0, Leave, 'A', 2, 0},
      {0, Ask, 'A', 10, 2},
      {0, Leave, 'A', 2, 0},
      {0, Ask, 'A', 10, 2},
      {0, Leave, 'A', 2, 0},
      {0, Ask, 'A', 10, 0}}},
    {"the handshake cap counts every address",
     limits(0, 0, 4),
     {{0, Ask, 'A', 3, 3}, {0, Ask, 'B', 3, 1}, {0, Finish, 'A', 3, 0}, {0, Ask, 'B', 3, 3}}},
    {"one address has a share of the handshake room, whatever its connection limit",
     limits(32, 0, 8, 4),
     {{0, Ask, 'A', 10, 4}, {0, Finish, 'A', 2, 0}, {0, Ask, 'A', 10, 2}, {0, Ask, 'B', 10, 4}, {0, Ask, 'C', 1, 0}}},
    {"handshakes not done in time are given up, oldest first",
     limits(0, 0, 0),
     {{0, Ask, 'A', 3, 3},
      {2, Ask, 'B', 2, 2},
      {3, Finish, 'A', 1, 0},
      {4.9, Expire, 0, 0, 0},
      {5, Expire, 0, 0, 2},
      {6.9, Expire, 0, 0, 0},
      {7, Expire, 0, 0, 2},
      {100, Expire, 0, 0, 0}}},
    {"a given-up handshake frees its address's place",
     limits(2, 0, 0),
     {{0, Ask, 'A', 3, 2}, {4, Ask, 'A', 1, 0}, {5, Expire, 0, 0, 2}, {5, Ask, 'A', 3, 2}}},
    {"quiet addresses are forgotten, those with connections never",
     limits(32, 10, 0),
     {{0, Ask, 'A', 1, 1},
      {0, Ask, 'B', 1, 1},
      {0, Finish, 'B', 1, 0},
      {0, Leave, 'A', 1, 0},
      {29, Sweep, 0, 0, 2},
      {31, Sweep, 0, 0, 1},
      {40, Leave, 'B', 1, 0},
      {69, Sweep, 0, 0, 1},
      {71, Sweep, 0, 0, 0}}},
    {"a forgotten address starts afresh, as it would have anyway",
     limits(0, 10, 0),
     {{0, Ask, 'A', 12, 10}, {0, Leave, 'A', 10, 0}, {31, Sweep, 0, 0, 0}, {31, Ask, 'A', 12, 10}}},
    {"with the table full a newcomer is held to the cap alone, then to its own limits",
     smallTable(2, 1, 3),
     {{0, Ask, 'A', 1, 1},
      {0, Ask, 'B', 1, 1},
      {0, Ask, 'C', 5, 1},
      {0, Ask, 'D', 1, 0},
      {0, Leave, 'C', 1, 0},
      {0, Sweep, 0, 0, 2},
      {0, Ask, 'D', 1, 1}}},
};

class AdmissionLimitsTest : public ::testing::TestWithParam<LimitCase> {};

// Each case starts from a fresh Driver, so nothing carries over from one to the next. Later steps
// build on earlier ones, so after a failure the first step reported is the one to look at.
TEST_P(AdmissionLimitsTest, Steps) {
    const LimitCase& c = GetParam();
    Driver d(c.limits);
    for (size_t i = 0; i < c.steps.size(); i++) {
        const Step& s = c.steps[i];
        switch (s.kind) {
        case Ask: EXPECT_EQ(d.ask(s.who, s.n, s.at), s.expect) << "step " << i; break;
        case Finish: d.finish(s.who, s.n); break;
        case Leave: d.leave(s.who, s.n, s.at); break;
        case Expire: EXPECT_EQ(d.expire(s.at), s.expect) << "step " << i; break;
        // The cast keeps the comparison between unsigned values; addresses.size() is a size_t and
        // expect an int.
        case Sweep: EXPECT_EQ(d.sweep(s.at), static_cast<size_t>(s.expect)) << "step " << i; break;
        }
    }
    EXPECT_EQ(d.fault, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, AdmissionLimitsTest, ::testing::ValuesIn(LimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ, so what is stripped of the rest: "rate 0 is no limit"
                             // becomes rate0isnolimit. Two descriptions that differ only in
                             // punctuation would clash.
                             std::string name;
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char can hold.
                             for (const char* p = info.param.what; *p; p++)
                                 if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

struct SpellCase {
    const char* what;
    AdmissionLimits limits;
    std::vector<Step> steps;
    std::vector<std::string> log;
};

// The counts of the second case, with 4 connections, rate 1 and 2 handshakes: at 0 one of 5 gets
// in and 4 are over the rate. At 2 both handshakes are open, so 3 drop at the share. At 4 one more
// gets in as the fourth connection and 2 drop at the connection limit, which is tested first, as
// the share and the rate are used up by then too. That makes 9 in 4.0 s, measured from first to
// last drop and not to the sweep that closes the spell.
const SpellCase SpellCases[] = {
    {"an address's spell: one line as it starts, one with its counts after a quiet gap",
     limits(0, 10, 0),
     {{0, Ask, 'A', 15, 10},
      {3, Ask, 'A', 30, 10},
      {8, Sweep, 0, 0, 1},
      {9.5, Sweep, 0, 0, 1},
      {10, Ask, 'A', 20, 10},
      {20, Sweep, 0, 0, 1}},
     {"dropping connection requests from 10.0.0.1: over its rate of 10 a second",
      "no longer dropping connection requests from 10.0.0.1: 25 dropped in 3.0 s (25 over the rate, 0 at the "
      "connection limit, 0 at its share of handshakes)",
      "dropping connection requests from 10.0.0.1: over its rate of 10 a second",
      "no longer dropping connection requests from 10.0.0.1: 10 dropped in 0.0 s (10 over the rate, 0 at the "
      "connection limit, 0 at its share of handshakes)"}},
    {"every reason in one spell",
     limits(4, 1, 0, 2),
     {{0, Ask, 'A', 5, 1},
      {1, Ask, 'A', 1, 1},
      {2, Ask, 'A', 3, 0},
      {2, Finish, 'A', 2, 0},
      {3, Ask, 'A', 1, 1},
      {4, Ask, 'A', 3, 1},
      {10, Sweep, 0, 0, 1}},
     {"dropping connection requests from 10.0.0.1: over its rate of 1 a second",
      "no longer dropping connection requests from 10.0.0.1: 9 dropped in 4.0 s (4 over the rate, 2 at the "
      "connection limit, 3 at its share of handshakes)"}},
    {"the handshake cap's spell",
     limits(0, 0, 2),
     {{0, Ask, 'A', 3, 2}, {1, Ask, 'B', 4, 0}, {5, Expire, 0, 0, 2}, {7, Sweep, 0, 0, 2}},
     {"dropping connection requests: 2 connections in their handshake, the most allowed",
      "no longer dropping connection requests for the handshake cap: 5 dropped in 1.0 s"}},
    {"the full table's spell",
     smallTable(1, 0, 0),
     {{0, Ask, 'A', 1, 1}, {0, Ask, 'B', 1, 1}, {2, Ask, 'C', 1, 1}, {8, Sweep, 0, 0, 3}},
     {"address table full (1 addresses): requests from new addresses held to the cap alone",
      "address table has room again: 2 requests from new addresses taken unchecked in 2.0 s"}},
};

class AdmissionSpellTest : public ::testing::TestWithParam<SpellCase> {};

// Results of the steps are ignored here, expect included; the steps only bring about the log.
TEST_P(AdmissionSpellTest, LogsOncePerSpell) {
    const SpellCase& c = GetParam();
    Driver d(c.limits);
    for (const Step& s : c.steps) {
        switch (s.kind) {
        case Ask: d.ask(s.who, s.n, s.at); break;
        case Finish: d.finish(s.who, s.n); break;
        case Leave: d.leave(s.who, s.n, s.at); break;
        case Expire: d.expire(s.at); break;
        case Sweep: d.sweep(s.at); break;
        }
    }
    // Comparing the whole list also catches a line too many, such as a second start within one
    // spell, and a wrong order.
    EXPECT_EQ(d.log, c.log);
    EXPECT_EQ(d.fault, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, AdmissionSpellTest, ::testing::ValuesIn(SpellCases),
                         [](const ::testing::TestParamInfo<SpellCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// ENet hands a repeated request of a handshake in progress back to the peer
// it has; a slot whose connection ENet ended without a word is taken over.
TEST(Admission, RepeatedRequestCountsOnceAndSilentEndsAreTakenOver) {
    // No rate and no handshake cap, so nothing but the bookkeeping of slots and tags decides the
    // outcome. The slots are opened by hand, because Driver::ask would give each request a new
    // slot and tag.
    Driver d(limits(4, 0, 0));
    const uint32_t a = addressOf('A');
    ASSERT_EQ(admissionRequest(&d.a, a, 0), AdmitRequest);
    admissionOpened(&d.a, 0, a, 7, 0);
    ASSERT_EQ(admissionRequest(&d.a, a, 0.5), AdmitRequest);
    // Slot and tag are those of the first report, so nothing is counted twice and the deadline
    // stays at 5 rather than moving to 5.5.
    admissionOpened(&d.a, 0, a, 7, 0.5);
    EXPECT_EQ(d.a.halfOpen, 1u);
    EXPECT_EQ(d.a.addresses.at(a).halfOpen, 1);
    d.check("repeat");
    // The first handshake's deadline stands.
    EXPECT_EQ(d.expire(5), 1);
    ASSERT_EQ(admissionRequest(&d.a, a, 6), AdmitRequest);
    admissionOpened(&d.a, 0, a, 8, 6);
    ASSERT_EQ(admissionRequest(&d.a, a, 7), AdmitRequest);
    // Slot 0 still holds tag 8 when 9 is reported. The old connection has to be taken off the
    // counts before the new one goes on, or halfOpen would read 2.
    admissionOpened(&d.a, 0, a, 9, 7);  // 8 ended unseen
    EXPECT_EQ(d.a.halfOpen, 1u);
    d.check("taken over");
    // An admitted request never reported is taken as refused.
    ASSERT_EQ(admissionRequest(&d.a, a, 8), AdmitRequest);
    // The request before this one was neither opened nor refused, so this call has to settle it
    // first. The one half-open connection left is tag 9.
    ASSERT_EQ(admissionRequest(&d.a, a, 8), AdmitRequest);
    admissionRefused(&d.a, a);
    EXPECT_EQ(d.a.halfOpen, 1u);
    EXPECT_EQ(d.a.stats.refused, 3u);
    d.check("unreported");
    EXPECT_EQ(d.fault, "");
}

// A flood from ever new addresses: the table stays within its bound and the
// connections of the addresses that have some are counted exactly.
TEST(Admission, ManyAddressFloodStaysBounded) {
    // No handshake completes in this test, so the cap of 16 fills within the first requests and
    // room comes back only through expiry. The 64 slots are well above the cap.
    AdmissionLimits l = smallTable(100, 2, 16);
    Driver d(l, 64);
    double now = 0;
    for (uint32_t i = 0; i < 20000; i++) {
        // A millisecond a request makes 20 seconds in all, several times the 5 seconds a handshake
        // may take, so the cap fills and empties repeatedly.
        now += 0.001;
        // i stays below 65536, so shifted by 8 it changes only the two middle bytes, which are
        // zero in the base. No two requests share an address.
        const uint32_t address = 0x0100000a + (i << 8);  // 10.0.0.1, 10.0.1.1, ...
        if (admissionRequest(&d.a, address, now) == AdmitRequest) {
            size_t slot = 0;
            while (slot < d.a.slots.size() && d.a.slots[slot].state != SlotFree) slot++;
            if (slot < d.a.slots.size()) admissionOpened(&d.a, slot, address, i, now);
            else admissionRefused(&d.a, address);
        }
        std::vector<size_t> late;
        admissionExpired(&d.a, now, &late);
        for (size_t slot : late) admissionClosed(&d.a, slot, now);
        admissionSweep(&d.a, now);
        // Beyond maxAddresses the bound leaves room for one address per slot, 100 + 64 = 164 here,
        // for those that hold a connection.
        ASSERT_LE(d.a.addresses.size(), l.maxAddresses + d.a.slots.size());
        ASSERT_LE(d.a.halfOpen, l.maxHalfOpen);
    }
    d.check("flood");
    EXPECT_EQ(d.fault, "");
    // The bounds above would also hold if the flood never pressed on them. These three show that
    // the cap was hit, that newcomers met a full table and that addresses were forgotten.
    EXPECT_GT(d.a.stats.handshakesFull, 0u);
    EXPECT_GT(d.a.stats.unchecked, 0u);
    EXPECT_GT(d.a.stats.forgotten, 0u);
}

}  // namespace
