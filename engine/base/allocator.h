// Allocator: fixed-size records carved from blocks of slots, with an
// occupancy bitmap. Blocks never move, so a record keeps its address for its
// whole life; only slot numbers change when empty blocks are given back.
//
// When indexOffset is not negative, each record carries a signed 64-bit
// slot-index field at that byte offset, kept equal to its slot number.
// Records handed out are not cleared. Misuse prints one line on standard
// output naming the Allocator.
#pragma once
#include <cstdint>

#include "engine/base/index_field.h"

struct Allocator {
    const char* name;  // for diagnostics only
    void** blocks;     // one entry per block of perBlock records
    uint8_t* bitmap;   // one bit per slot, least significant bit first
    uint64_t itemSize;
    uint64_t perBlock;  // always a multiple of 8
    uint64_t blockCount;
    int64_t indexOffset;
    uint64_t searchFrom;   // slot at which the next free-slot search starts
    uint8_t releaseEmpty;  // free a block as soon as it holds no record
};

constexpr Allocator qnAllocatorMake(const char* name, uint64_t itemSize, int64_t indexOffset, uint64_t perBlock,
                                    bool releaseEmpty) {
    return Allocator{name, nullptr, nullptr, itemSize, (perBlock + 7) / 8 * 8, 0, indexOffset, 0, releaseEmpty};
}

Allocator* qnAllocatorInit(Allocator* allocator, const char* name, uint64_t itemSize, int64_t indexOffset,
                           uint64_t perBlock, bool releaseEmpty);
void* qnAllocatorTake(Allocator* allocator);
void qnAllocatorFree(Allocator* allocator, void* record);
// Frees every slot but keeps the blocks (and searchFrom); with releaseEmpty,
// the same as qnAllocatorRelease.
void qnAllocatorClear(Allocator* allocator);
void qnAllocatorRelease(Allocator* allocator);
// Gives back every block that holds no record; returns the blocks left.
uint64_t qnAllocatorCompact(Allocator* allocator);

// Same operations typed for use as a GC hook (function taking one pointer).
void qnAllocatorReleaseHook(void* allocator);
void qnAllocatorCompactHook(void* allocator);
