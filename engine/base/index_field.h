// A record's signed 64-bit index field, located by its byte offset: the
// position a List keeps in its items, or the slot number an Allocator keeps
// in its records. Lists, Allocators and the depth sort all reach the field
// through these two accessors. Byte copies, not a cast to int64_t*, so that
// the field is read and written whatever the record's type.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// The offset of Record::field, for qnListMake and qnAllocatorMake.
#define QN_INDEX_FIELD(Record, field) (static_cast<int64_t>(offsetof(Record, field)))
// The offset given when the records carry no index field.
constexpr int64_t NoIndexField = -1;

inline int64_t qnReadIndexField(const void* record, int64_t offset) {
    int64_t value;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
}

inline void qnWriteIndexField(void* record, int64_t offset, int64_t value) {
    std::memcpy(static_cast<char*>(record) + offset, &value, sizeof value);
}
