// The counted start and stop shared by add-on modules (scrInit/scrQuit,
// tglInit/tglQuit): several users may start a module; only the first start
// sets it up, and only the stop that brings the count back to zero tears it
// down. An extra stop is misuse: it is reported as
// "<scrInit/scrQuit> No corresponding scrInit for an extra call to scrQuit."
// and changes nothing.
//
// Usage:
//     static CountedStart started{"scrInit", "scrQuit"};
//     void scrInit() { if (!qnCountedStart(&started)) return; ...set up... }
//     void scrQuit() { if (!qnCountedStop(&started)) return; ...tear down... }
//
// Main thread only.
#pragma once
#include <cstdint>

struct CountedStart {
    const char* startName = nullptr;  // the start operation's name, for the diagnostic
    const char* stopName = nullptr;   // the stop operation's name, for the diagnostic
    uint64_t count = 0;               // starts not yet matched by a stop
};

// Counts a start; true when it is the first, which must set the module up.
bool qnCountedStart(CountedStart* started);
// Counts a stop; true when it brings the count to zero, which must tear the
// module down. A stop with no start left is reported and returns false.
bool qnCountedStop(CountedStart* started);
