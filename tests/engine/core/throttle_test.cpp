#include <gtest/gtest.h>

#include "engine/core/frame.h"

namespace {

TEST(Throttle, SleepsTowardFiftyMillisecondsWhileUnfocused) {
    struct Case {
        double frameTime;
        uint8_t previous, expected;
    } cases[] = {
        {0.003, 0, 47},   // 3 ms of work: sleep the rest
        {0.049, 47, 48},  // 2 ms of work plus the 47 ms slept
        {0.0503, 48, 0},  // 0.05 s or more: no sleep
        // The bound is the single-precision 0.05 (0.05000000074505806):
        // frames a little longer than 0.05 s still sleep.
        {0.0500000005, 10, 9},
        {0.05000000074505806, 10, 0},
        {0.0500000008, 10, 0},
        {0.0, 0, 50},
        {0.0, 200, 250},  // kept in 8 bits
        {0.0, 255, 49},   // 305 wraps
        {0.0495, 0, 0},   // 0.5 ms left: truncated toward zero
        {0.04999, 0, 0},
        {0.0499, 10, 10},
        {1.0, 40, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qnThrottleDelay(false, c.frameTime, c.previous), c.expected)
            << c.frameTime << " after " << int(c.previous);
}

TEST(Throttle, FocusedWindowNeverSleeps) {
    for (double t : {0.0, 0.001, 0.003, 0.049, 0.05, 1.0})
        for (int previous : {0, 47, 255}) EXPECT_EQ(qnThrottleDelay(true, t, static_cast<uint8_t>(previous)), 0);
}

}  // namespace
