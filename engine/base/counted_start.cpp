/*
 * Pairs starts with stops through one counter that callers test as it leaves zero and comes back
 * to it.
 */
#include "engine/base/counted_start.h"

#include "engine/base/diagnostic.h"

bool qnCountedStart(CountedStart* started) { return started->count++ == 0; }

bool qnCountedStop(CountedStart* started) {
    // Tested before the decrement, because the unsigned count would wrap below zero.
    if (started->count == 0) {
        qnDiagnostic(DiagnosticMisuse, "<%s/%s> No corresponding %s for an extra call to %s.", started->startName,
                     started->stopName, started->startName, started->stopName);
        return false;
    }
    return --started->count == 0;
}
