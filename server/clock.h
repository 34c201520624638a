// The one clock of the lobby server, its tests and its load generator:
// seconds on the monotonic clock, which no change of the wall clock moves.
// Header-only, so that a helper process with no server code in it reads the
// same clock.
#pragma once
#include <time.h>

inline double secondsNow() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}
