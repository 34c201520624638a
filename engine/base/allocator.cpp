/*
 * Hands out fixed-size slots from blocks and tracks them in one bitmap that covers the blocks in
 * order. Slot s is record s % perBlock of block s / perBlock, and the taking, freeing and
 * renumbering code all rely on that mapping. Taking searches the bitmap from searchFrom and adds a
 * block when it finds nothing; freeing clears the bit and may give the block back. There is no
 * locking here, so callers that share an Allocator between threads must serialise their calls.
 */
#include "engine/base/allocator.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/diagnostic.h"
#include "engine/base/memory.h"

// perBlock is a multiple of 8, so a block's bits fill whole bytes (384 slots take 48) and can be
// copied on their own.
static uint64_t bytesPerBlock(const Allocator* a) { return a->perBlock / 8; }

static bool blockEmpty(const Allocator* a, uint64_t b) {
    const uint8_t* bits = a->bitmap + b * bytesPerBlock(a);
    for (uint64_t i = 0; i < bytesPerBlock(a); i++)
        if (bits[i]) return false;
    return true;
}

// Block b must hold no record. The last block's entry fills the gap, so its records keep their
// addresses but get new slot numbers.
static void removeBlock(Allocator* a, uint64_t b) {
    std::free(a->blocks[b]);
    a->blockCount--;
    // With no blocks left, both arrays are freed and nulled here instead of being resized to zero
    // bytes.
    if (a->blockCount == 0) {
        std::free(a->blocks);
        std::free(a->bitmap);
        a->blocks = nullptr;
        a->bitmap = nullptr;
        return;
    }
    if (b != a->blockCount) {
        uint64_t last = a->blockCount;
        a->blocks[b] = a->blocks[last];
        std::memcpy(a->bitmap + b * bytesPerBlock(a), a->bitmap + last * bytesPerBlock(a), bytesPerBlock(a));
        if (a->indexOffset >= 0) {
            // Every slot of the moved block, used or not, renames itself.
            // Unused slots hold whatever was there: wrap-around arithmetic
            // keeps that harmless.
            uint64_t shift = a->perBlock * (a->blockCount - b);
            char* base = static_cast<char*>(a->blocks[b]);
            for (uint64_t k = 0; k < a->perBlock; k++) {
                void* rec = base + k * a->itemSize;
                qnWriteIndexField(
                    rec, a->indexOffset,
                    static_cast<int64_t>(static_cast<uint64_t>(qnReadIndexField(rec, a->indexOffset)) - shift));
            }
        }
    }
    a->blocks = static_cast<void**>(qnRealloc(a->blocks, a->blockCount * sizeof(void*)));
    a->bitmap = static_cast<uint8_t*>(qnRealloc(a->bitmap, a->blockCount * bytesPerBlock(a)));
}

// Overwrites the whole struct without freeing anything, so an Allocator that still has blocks must
// be released first. perBlock is rounded up: 20 becomes 24.
Allocator* qnAllocatorInit(Allocator* allocator, const char* name, uint64_t itemSize, int64_t indexOffset,
                           uint64_t perBlock, bool releaseEmpty) {
    *allocator = qnAllocatorMake(name, itemSize, indexOffset, perBlock, releaseEmpty);
    return allocator;
}

void* qnAllocatorTake(Allocator* a) {
    uint64_t end = a->blockCount * a->perBlock;
    uint64_t slot = end;
    bool found = false;
    if (a->blockCount > 0) {
        // The search starts at the byte holding searchFrom, so slots just below it are tested too:
        // from 13 it reads byte 1, and bits 00000111 there give slot 11. If searchFrom equals end,
        // the loop does not run and a block is added.
        for (uint64_t byte = a->searchFrom / 8; byte * 8 < end; byte++) {
            uint8_t bits = a->bitmap[byte];
            if (bits == 0xFF) continue;
            int bit = 0;
            while (bits & (1u << bit)) bit++;
            slot = byte * 8 + static_cast<uint64_t>(bit);
            found = true;
            break;
        }
    }
    if (!found) {
        a->blockCount++;
        a->blocks = static_cast<void**>(qnRealloc(a->blocks, a->blockCount * sizeof(void*)));
        a->bitmap = static_cast<uint8_t*>(qnRealloc(a->bitmap, a->blockCount * bytesPerBlock(a)));
        // Only the array of block pointers is resized; existing blocks stay put, which keeps
        // record addresses valid. The new block's bits must be zeroed, as the resized bitmap does
        // not clear them.
        a->blocks[a->blockCount - 1] = qnAlloc(a->perBlock * a->itemSize);
        std::memset(a->bitmap + (a->blockCount - 1) * bytesPerBlock(a), 0, bytesPerBlock(a));
        slot = end;
    }
    a->bitmap[slot / 8] |= static_cast<uint8_t>(1u << (slot % 8));
    a->searchFrom = slot + 1;
    void* record = static_cast<char*>(a->blocks[slot / a->perBlock]) + (slot % a->perBlock) * a->itemSize;
    if (a->indexOffset >= 0) qnWriteIndexField(record, a->indexOffset, static_cast<int64_t>(slot));
    return record;
}

void qnAllocatorFree(Allocator* a, void* record) {
    uint64_t s = 0;
    if (a->indexOffset >= 0) {
        s = static_cast<uint64_t>(qnReadIndexField(record, a->indexOffset));
        // The range test must come before the lookup in blocks. The address test then catches a
        // record of another Allocator or an overwritten index, and the bit test a second free.
        if (s >= a->perBlock * a->blockCount) {
            qnDiagnostic(DiagnosticMisuse, "<Allocator \"%s\"> Attempt to remove item that had an invalid index.",
                         a->name);
            return;
        }
        void* expected = static_cast<char*>(a->blocks[s / a->perBlock]) + (s % a->perBlock) * a->itemSize;
        if (expected != record) {
            qnDiagnostic(DiagnosticMisuse, "<Allocator \"%s\"> Attempt to remove item with index it did not own.",
                         a->name);
            return;
        }
        if (!(a->bitmap[s / 8] & (1u << (s % 8)))) {
            qnDiagnostic(DiagnosticMisuse, "<Allocator \"%s\"> Attempt to remove item that is not marked as allocated.",
                         a->name);
            return;
        }
    } else {
        // Without an index field the block is found by address. Integers are used because pointers
        // into different blocks have no defined order.
        const uintptr_t r = reinterpret_cast<uintptr_t>(record);
        const uint64_t span = a->perBlock * a->itemSize;
        uint64_t b = 0;
        for (; b < a->blockCount; b++) {
            const uintptr_t start = reinterpret_cast<uintptr_t>(a->blocks[b]);
            if (r >= start && r - start < span) break;
        }
        if (b == a->blockCount) {
            qnDiagnostic(DiagnosticMisuse,
                         "<Allocator \"%s\"> Attempt to remove item that was not in allocator. (Searched %llu blocks.)",
                         a->name, static_cast<unsigned long long>(a->blockCount));
            return;
        }
        // The offset in the block divided by itemSize gives the record: offset 72 with 24-byte
        // records is record 3.
        s = b * a->perBlock + (r - reinterpret_cast<uintptr_t>(a->blocks[b])) / a->itemSize;
    }
    a->bitmap[s / 8] &= static_cast<uint8_t>(~(1u << (s % 8)));
    // Lowering searchFrom lets the next search find this slot again.
    if (s < a->searchFrom) a->searchFrom = s;
    // Comes last, since removing the block can renumber slots and make s stale.
    if (a->releaseEmpty && blockEmpty(a, s / a->perBlock)) removeBlock(a, s / a->perBlock);
}

void qnAllocatorClear(Allocator* a) {
    if (a->releaseEmpty) {
        qnAllocatorRelease(a);
        return;
    }
    // The bitmap is null while there are no blocks. The records' bytes stay as they were; only
    // their slots become free.
    if (a->blockCount) std::memset(a->bitmap, 0, a->blockCount * bytesPerBlock(a));
}

void qnAllocatorRelease(Allocator* a) {
    if (a->blockCount == 0) return;
    for (uint64_t b = 0; b < a->blockCount; b++) std::free(a->blocks[b]);
    std::free(a->blocks);
    std::free(a->bitmap);
    a->blocks = nullptr;
    a->bitmap = nullptr;
    // The name, sizes and index offset are kept, so the Allocator can be used again, and a second
    // release does nothing.
    a->blockCount = 0;
    a->searchFrom = 0;
}

uint64_t qnAllocatorCompact(Allocator* a) {
    // b stays put after a removal so that the moved block is tested too. With blocks A, B, C and
    // only B in use, C replaces A, is removed in turn, and B ends up at 0.
    for (uint64_t b = 0; b < a->blockCount;) {
        if (blockEmpty(a, b)) removeBlock(a, b);  // position b now holds what was the last block
        else b++;
    }
    return a->blockCount;
}

void qnAllocatorReleaseHook(void* allocator) { qnAllocatorRelease(static_cast<Allocator*>(allocator)); }

void qnAllocatorCompactHook(void* allocator) { qnAllocatorCompact(static_cast<Allocator*>(allocator)); }
