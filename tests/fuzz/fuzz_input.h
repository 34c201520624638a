// The fuzzer's bytes read one at a time as a script of operations; past the
// end every byte reads as 0.
#pragma once
#include <cstddef>
#include <cstdint>

struct FuzzInput {
    const uint8_t* data;
    size_t size, at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
};
