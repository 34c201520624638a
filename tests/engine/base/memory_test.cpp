#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "engine/base/memory.h"

namespace {

TEST(Memory, AllocAndReallocKeepContents) {
    char* p = static_cast<char*>(qnAlloc(4));
    p[0] = 'q';
    p = static_cast<char*>(qnRealloc(p, 4096));
    EXPECT_EQ(p[0], 'q');
    std::free(p);
    std::free(qnAlloc(0));  // never null, even for nothing
}

// The process ends, so each case runs in a child process.
TEST(MemoryDeathTest, FailedAllocationEndsWithDeadbeef) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The system reports only the low 8 bits of 0xDEADBEEF.
    EXPECT_EXIT(qnAlloc(SIZE_MAX / 2), testing::ExitedWithCode(0xEF),
                "FATAL ERROR: Memory allocation failed! The application must now crash.");
    EXPECT_EXIT(qnRealloc(nullptr, SIZE_MAX / 2), testing::ExitedWithCode(0xEF), "Memory allocation failed");
}

}  // namespace
