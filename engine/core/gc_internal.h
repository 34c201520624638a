// The rolling step's own state, for the step itself and its tests.
#pragma once
#include <cstdint>

extern double gcAccumulator;  // seconds gathered toward the next hook
extern uint64_t gcPosition;   // index in "Quarn: GC Hooks" of the next hook to run
