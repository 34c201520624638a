// Who may open a connection to the lobby, decided for each connection
// request before ENet gives it a peer: limits per source address on
// connections and on new requests, a cap on handshakes in progress, and the
// bookkeeping behind them. No networking and no clock: the ENet loop
// (lobby_host) reports what becomes of the host's peer slots and passes the
// time in; tests drive it directly. One thread.
//
// A connection is half-open from the moment its request is admitted until
// its handshake completes (established) or ends; both kinds count against
// the per-address limit, half-open ones against the handshake cap and the
// address's share of it too.
// Requests over a limit are dropped without an answer, counted, and logged
// once per spell: a line when an address starts being refused, another with
// the counts once nothing of it has been dropped for spellGapSeconds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

constexpr int AdmissionDefaultMaxPerAddress = 32;  // enough for players behind one home or campus router
constexpr int AdmissionDefaultConnectRate = 10;    // new requests a second from one address
constexpr int AdmissionHandshakeSeconds = 5;       // a real client's handshake takes a round trip or a few resends

struct AdmissionLimits {
    int maxPerAddress = AdmissionDefaultMaxPerAddress;    // connections of one address, either kind; 0: no limit
    double connectRate = AdmissionDefaultConnectRate;     // requests one address may make a second; 0: no limit
    double connectBurst = AdmissionDefaultConnectRate;    // requests a quiet address may make at once
    size_t maxHalfOpen = 256;                             // half-open connections at once, all addresses; 0: no cap
    size_t maxHalfOpenPerAddress = 128;                   // of those, from one address; 0: no limit
    double handshakeSeconds = AdmissionHandshakeSeconds;  // a handshake not done by then is given up
    double spellGapSeconds = 5;                           // drops closer together than this are one spell
    double forgetSeconds = 30;                            // an address without connections is forgotten when this quiet
    double sweepSeconds = 1;                              // how often spells and quiet addresses are looked at
    // Addresses remembered for their requests alone. When that many are
    // known, a request from an address not among them is held to the
    // handshake cap alone; if admitted, its address is remembered all the
    // same (as every address with a connection is), so the table holds at
    // most this many plus the host's peer slots.
    size_t maxAddresses = 16384;
};

enum AdmissionVerdict : uint8_t {
    AdmitRequest,         // let ENet take it; report its slot or its refusal next
    DropOverConnections,  // its address has maxPerAddress connections
    DropOverHandshakes,   // its address has maxHalfOpenPerAddress connections in their handshake
    DropOverRate,         // its address has used up its requests for now
    DropHandshakesFull,   // maxHalfOpen connections are half-open
};

enum AdmissionSlotState : uint8_t {
    SlotFree,         // no connection the limits count
    SlotHalfOpen,     // a connection in its handshake
    SlotEstablished,  // a connection whose handshake completed
};

// A run of dropped requests with no gap longer than spellGapSeconds.
struct AdmissionSpell {
    bool active = false;           // a spell is in progress
    double startedAt = 0;          // its first drop
    double lastAt = 0;             // its latest drop
    uint64_t dropped = 0;          // requests dropped in it
    uint64_t overConnections = 0;  // of those, dropped for the connection limit
    uint64_t overHandshakes = 0;   // of those, dropped for the address's share of handshakes (the rest: the rate)
};

struct AdmissionAddress {
    double tokens = 0;          // requests it may make now
    double tokensAt = 0;        // when tokens was last brought up to date
    double lastSeen = 0;        // its latest request, or the end of its latest connection
    int halfOpen = 0;           // its connections in their handshake, the one admitted last included
    int established = 0;        // its connections past their handshake
    AdmissionSpell spell = {};  // its requests being dropped
};

struct AdmissionSlot {
    AdmissionSlotState state = SlotFree;  // what the slot holds
    uint32_t address = 0;                 // whose connection it is
    uint32_t tag = 0;                     // tells one handshake in this slot from another (ENet's connect id)
    uint64_t handshake = 0;               // serial of its handshake, to match Admission::handshakes
};

// A handshake's deadline, in the order handshakes began.
struct AdmissionDeadline {
    double at = 0;           // when it is given up
    size_t slot = 0;         // where it was
    uint64_t handshake = 0;  // which one: the slot may have moved on
};

// Counts since the start.
struct AdmissionStats {
    uint64_t admitted = 0;         // requests let through
    uint64_t refused = 0;          // of those, refused by ENet all the same (no room, duplicate)
    uint64_t overConnections = 0;  // requests dropped for the per-address connection limit
    uint64_t overHandshakes = 0;   // requests dropped for the per-address share of handshakes
    uint64_t overRate = 0;         // requests dropped for the per-address rate
    uint64_t handshakesFull = 0;   // requests dropped for the handshake cap
    uint64_t unchecked = 0;        // requests from new addresses taken while the table was full
    uint64_t givenUp = 0;          // handshakes given up as too slow
    uint64_t forgotten = 0;        // addresses forgotten
};

struct Admission {
    AdmissionLimits limits;                                    // what is allowed
    std::unordered_map<uint32_t, AdmissionAddress> addresses;  // by address, as ENet holds it
    std::vector<AdmissionSlot> slots;                          // one per peer slot of the host
    std::deque<AdmissionDeadline> handshakes;                  // deadlines, earliest first
    uint64_t nextHandshake = 1;                                // serial of the next handshake
    bool awaiting = false;                                     // a request was admitted and not yet reported on
    uint32_t awaitingAddress = 0;                              // its address
    size_t halfOpen = 0;                                       // half-open connections, all addresses
    AdmissionSpell capSpell;                                   // requests dropped for the handshake cap
    AdmissionSpell fullSpell;                                  // requests taken unchecked (table full)
    double nextSweep = 0;                                      // when spells and quiet addresses are next looked at
    AdmissionStats stats;                                      // counts since the start
    void (*log)(void* user, const char* line) = nullptr;       // one line per spell start and end; null: no log
    void* logUser = nullptr;                                   // log's first argument
};

// Starts the bookkeeping for a host of slots peer slots.
void admissionInit(Admission* admission, const AdmissionLimits& limits, size_t slots);

// A connection request from address. On AdmitRequest its connection counts
// as half-open at once; the caller then reports either admissionOpened (ENet
// gave it a slot) or admissionRefused (ENet did not), before the next
// request.
AdmissionVerdict admissionRequest(Admission* admission, uint32_t address, double now);
void admissionRefused(Admission* admission, uint32_t address);
// ENet gave the request admitted last the slot; tag tells its handshake from
// others (a repeated request of a handshake in progress comes back to the
// same slot with the same tag, and counts once).
void admissionOpened(Admission* admission, size_t slot, uint32_t address, uint32_t tag, double now);
// The connection in the slot completed its handshake (for a slot the
// bookkeeping did not see open, address says whose it is).
void admissionEstablished(Admission* admission, size_t slot, uint32_t address);
// The connection in the slot is gone, whatever its state.
void admissionClosed(Admission* admission, size_t slot, double now);

// Appends to slots the half-open connections past their deadline, oldest
// first, and counts them as given up; the caller resets each and reports it
// with admissionClosed.
void admissionExpired(Admission* admission, double now, std::vector<size_t>* slots);

// Ends the spells that are over (logging their counts) and forgets the
// addresses without connections that have been quiet for forgetSeconds.
// Cheap to call every round: it works once every sweepSeconds.
void admissionSweep(Admission* admission, double now);

// Checks that the counts agree with the slots and the table is within its
// bounds. Returns an empty text when they hold, else what is wrong.
std::string admissionCheck(const Admission* admission);

// An address as ENet holds it (network byte order) in dotted form.
std::string admissionAddressText(uint32_t address);
