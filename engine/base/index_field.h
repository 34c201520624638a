// Locating a record's signed 64-bit index field by byte offset, as Lists
// and Allocators do.
#pragma once
#include <cstddef>
#include <cstdint>

#define QN_INDEX_FIELD(Record, field) (static_cast<int64_t>(offsetof(Record, field)))
#define QN_NO_INDEX (static_cast<int64_t>(-1))
