// Allocator: fixed-size records carved from blocks of slots, with an
// occupancy bitmap. Blocks never move, so a record keeps its address for its
// whole life; only slot numbers change when empty blocks are given back.
//
// When indexOffset is not negative, each record carries a signed 64-bit
// slot-index field at that byte offset, kept equal to its slot number.
// Records are started with qnAllocatorNew, which zeroes them and keeps that
// field. Misuse is reported through qnDiagnostic, one line naming the
// Allocator, and changes nothing.
#pragma once
#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/base/index_field.h"

struct Allocator {
    const char* name = nullptr;          // for diagnostics only; not owned
    void** blocks = nullptr;             // one entry per block of perBlock records
    uint8_t* bitmap = nullptr;           // one bit per slot, least significant bit first
    uint64_t itemSize = 0;               // bytes per record
    uint64_t perBlock = 8;               // records per block, always a multiple of 8
    uint64_t blockCount = 0;             // blocks in use, and entries of blocks
    int64_t indexOffset = NoIndexField;  // byte offset of the records' slot-index field
    uint64_t searchFrom = 0;             // slot at which the next free-slot search starts
    uint8_t releaseEmpty = 0;            // free a block as soon as it holds no record
};

// For registries: an Allocator usable from static (constant) initialisation,
// so it exists before any code runs. Same result as qnAllocatorInit.
constexpr Allocator qnAllocatorMake(const char* name, uint64_t itemSize, int64_t indexOffset, uint64_t perBlock,
                                    bool releaseEmpty) {
    return Allocator{.name = name,
                     .itemSize = itemSize,
                     .perBlock = (perBlock + 7) / 8 * 8,
                     .indexOffset = indexOffset,
                     .releaseEmpty = releaseEmpty};
}

Allocator* qnAllocatorInit(Allocator* allocator, const char* name, uint64_t itemSize, int64_t indexOffset,
                           uint64_t perBlock, bool releaseEmpty);
// A slot's memory as it was left; qnAllocatorNew is the way to start a record
// in it.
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

// Takes a slot and starts a T in it as T{} does (each field at its default
// member initialiser, or zero), with the slot-index field the Allocator wrote
// kept. Every create function takes its records this way, so none is ever
// handed last owner's leftovers. Allocators never run destructors.
template <typename T>
T* qnAllocatorNew(Allocator* allocator) {
    static_assert(std::is_trivially_destructible_v<T>, "an Allocator frees records without destroying them");
    void* memory = qnAllocatorTake(allocator);
    const bool indexed = allocator->indexOffset >= 0;
    const int64_t slot = indexed ? qnReadIndexField(memory, allocator->indexOffset) : 0;
    T* record = new (memory) T{};
    if (indexed) qnWriteIndexField(record, allocator->indexOffset, slot);
    return record;
}
