/*
 * Exercises a block allocator for fixed-size records and reads its bookkeeping directly after
 * takes and frees. A record's number is its block times perBlock plus its place in the block, and
 * a bitmap holds one bit for each slot. searchFrom tells the next take where to look: a take moves
 * it past the slot it filled, and freeing a lower slot moves it back. Records either carry their
 * number in a field, which the allocator must rewrite when a block moves, or are found by address.
 * The later tests cover how empty blocks go away and how reused memory gets its defaults back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/allocator.h"
#include "tests/support/capture.h"

namespace {

struct Rec {
    int64_t slot;
    double payload;
};

// Returned by value, which works because a freshly initialised Allocator has no blocks or bitmap
// yet.
Allocator withSlots(uint64_t perBlock, bool releaseEmpty = false) {
    Allocator a;
    qnAllocatorInit(&a, "Recs", sizeof(Rec), QN_INDEX_FIELD(Rec, slot), perBlock, releaseEmpty);
    return a;
}

Allocator withoutSlots(uint64_t perBlock) {
    Allocator a;
    qnAllocatorInit(&a, "Plain", sizeof(Rec), NoIndexField, perBlock, false);
    return a;
}

// Multiples of eight let each block own whole bitmap bytes: 5 becomes 8 and 9 becomes 16, while 24
// stays as it is.
TEST(Allocator, PerBlockRoundsUpToMultipleOfEight) {
    const std::pair<uint64_t, uint64_t> cases[] = {{24, 24}, {5, 8}, {8, 8}, {1, 8}, {9, 16}, {384, 384}};
    for (auto [given, kept] : cases) EXPECT_EQ(withSlots(given).perBlock, kept) << given;
    // Initialising reserves nothing; the first block comes with the first take.
    Allocator a = withSlots(5);
    EXPECT_EQ(a.blocks, nullptr);
    EXPECT_EQ(a.bitmap, nullptr);
    EXPECT_EQ(a.blockCount, 0u);
    EXPECT_EQ(a.searchFrom, 0u);
}

TEST(Allocator, FirstTakeMakesBlockZeroAndPerBlockPlusOneMakesASecond) {
    Allocator a = withSlots(8);
    std::vector<Rec*> recs;
    // Eight takes fill block 0, so the ninth gets number 8, which is place 0 of block 1.
    for (int i = 0; i < 9; i++) recs.push_back(static_cast<Rec*>(qnAllocatorTake(&a)));
    EXPECT_EQ(recs[0]->slot, 0);
    EXPECT_EQ(recs[0], a.blocks[0]);
    EXPECT_EQ(a.blockCount, 2u);
    EXPECT_EQ(recs[8]->slot, 8);
    EXPECT_EQ(recs[8], a.blocks[1]);
    for (int i = 0; i < 8; i++) EXPECT_EQ(recs[i], static_cast<Rec*>(a.blocks[0]) + i);
    EXPECT_EQ(a.searchFrom, 9u);
    qnAllocatorRelease(&a);
}

TEST(Allocator, FreedSlotIsTakenAgainFirst) {
    Allocator a = withSlots(16);
    std::vector<Rec*> recs;
    for (int i = 0; i < 10; i++) recs.push_back(static_cast<Rec*>(qnAllocatorTake(&a)));
    // Freeing slot 3 pulls searchFrom back from 10 to 3, which is why the hole is filled before
    // any new slot is used.
    qnAllocatorFree(&a, recs[3]);
    EXPECT_EQ(a.searchFrom, 3u);
    EXPECT_EQ(qnAllocatorTake(&a), recs[3]);
    EXPECT_EQ(recs[3]->slot, 3);
    EXPECT_EQ(a.searchFrom, 4u);
    // The search resumes after the refilled slot, so the next take is slot 10.
    EXPECT_EQ(static_cast<Rec*>(qnAllocatorTake(&a))->slot, 10);
    qnAllocatorRelease(&a);
}

// No number is stored in the record here, so the free has to compare the pointer with each block's
// address range. Record 10 lies in block 1 at place 2.
TEST(Allocator, FreeWithoutSlotFieldFindsTheBlockByAddress) {
    Allocator a = withoutSlots(8);
    std::vector<Rec*> recs;
    for (int i = 0; i < 12; i++) recs.push_back(static_cast<Rec*>(qnAllocatorTake(&a)));
    qnAllocatorFree(&a, recs[10]);
    EXPECT_EQ(a.searchFrom, 10u);
    // The lowest bit is the lowest slot: places 0, 1 and 3 give 1 + 2 + 8, and the cleared place 2
    // is slot 10.
    EXPECT_EQ(a.bitmap[1], 0x0b);  // slots 8, 9 and 11 of the second block
    EXPECT_EQ(qnAllocatorTake(&a), recs[10]);
    qnAllocatorRelease(&a);
}

struct MisuseCase {
    // Selects the setup in the test body and also names the test instance, so it may hold only
    // letters, digits and underscores.
    const char* what;
    bool withSlot;
    const char* message;
};

class AllocatorMisuse : public testing::TestWithParam<MisuseCase> {};

// Every case passes one bad pointer to qnAllocatorFree and expects a printed line, with the bitmap
// byte and searchFrom as they were.
TEST_P(AllocatorMisuse, PrintsOneLineAndChangesNothing) {
    const MisuseCase& c = GetParam();
    Allocator a = c.withSlot ? withSlots(8) : withoutSlots(8);
    Rec* r0 = static_cast<Rec*>(qnAllocatorTake(&a));
    Rec* r1 = static_cast<Rec*>(qnAllocatorTake(&a));
    Rec stray{};
    // The foreign_record case takes none of the branches below and frees this stack record, whose
    // address is in no block.
    Rec* target = &stray;
    std::string what = c.what;
    if (what == "double_free") {
        // This first free is valid and comes before the values are saved, so the comparison covers
        // the second free alone.
        qnAllocatorFree(&a, r1);
        target = r1;
    } else if (what == "slot_past_end") {
        // One block of eight has numbers 0 to 7, so 8 is the first one out of range.
        stray.slot = 8;
    } else if (what == "slot_of_another_record") {
        // Slot 0 is in range and in use, but its memory belongs to r0, so only a comparison of
        // addresses can reject this record.
        stray.slot = 0;
    }
    const uint8_t bitsBefore = a.bitmap[0];
    const uint64_t searchBefore = a.searchFrom;
    std::string out = captureStdout([&] { qnAllocatorFree(&a, target); });
    EXPECT_EQ(out, std::string("<Allocator \"") + (c.withSlot ? "Recs" : "Plain") + "\"> " + c.message + "\n");
    EXPECT_EQ(a.bitmap[0], bitsBefore);
    EXPECT_EQ(a.searchFrom, searchBefore);
    EXPECT_EQ(r0->slot, c.withSlot ? 0 : r0->slot);
    qnAllocatorRelease(&a);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, AllocatorMisuse,
    testing::Values(MisuseCase{"slot_past_end", true, "Attempt to remove item that had an invalid index."},
                    MisuseCase{"slot_of_another_record", true, "Attempt to remove item with index it did not own."},
                    MisuseCase{"double_free", true, "Attempt to remove item that is not marked as allocated."},
                    MisuseCase{"foreign_record", false,
                               "Attempt to remove item that was not in allocator. (Searched 1 blocks.)"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Allocator, ClearKeepsBlocksAndSearchStart) {
    Allocator a = withSlots(16);
    for (int i = 0; i < 12; i++) qnAllocatorTake(&a);
    void* block0 = a.blocks[0];
    // Clearing frees every slot but leaves searchFrom at 12, so slots 0 to 7 are free yet lie
    // behind the point where the search starts.
    qnAllocatorClear(&a);
    EXPECT_EQ(a.blockCount, 1u);
    EXPECT_EQ(a.blocks[0], block0);
    EXPECT_EQ(a.searchFrom, 12u);
    // The next take continues from the byte that holds searchFrom (slot 8).
    EXPECT_EQ(static_cast<Rec*>(qnAllocatorTake(&a))->slot, 8);
    qnAllocatorRelease(&a);
}

// After eight takes searchFrom is 8, just past the only block. The search does not wrap round, so
// a second block is added although all of block 0 is free.
TEST(Allocator, ClearThenNoFreeBitAtOrAfterSearchAddsABlock) {
    Allocator a = withSlots(8);
    for (int i = 0; i < 8; i++) qnAllocatorTake(&a);
    qnAllocatorClear(&a);
    ASSERT_EQ(a.searchFrom, 8u);
    Rec* r = static_cast<Rec*>(qnAllocatorTake(&a));
    EXPECT_EQ(a.blockCount, 2u);
    EXPECT_EQ(r->slot, 8);
    qnAllocatorRelease(&a);
}

// With releaseEmpty set, clearing gives the blocks back and resets searchFrom, unlike the two
// cases above.
TEST(Allocator, ClearWithReleaseEmptyReleases) {
    Allocator a = withSlots(8, true);
    qnAllocatorTake(&a);
    qnAllocatorClear(&a);
    EXPECT_EQ(a.blockCount, 0u);
    EXPECT_EQ(a.blocks, nullptr);
    EXPECT_EQ(a.searchFrom, 0u);
}

TEST(Allocator, ReleaseEmptyFreesABlockWhenItsLastRecordGoes) {
    Allocator a = withSlots(8, true);
    std::vector<Rec*> recs;
    // 17 records make blocks of 8, 8 and 1, so the last block holds only record 16.
    for (int i = 0; i < 17; i++) recs.push_back(static_cast<Rec*>(qnAllocatorTake(&a)));
    ASSERT_EQ(a.blockCount, 3u);
    for (int i = 0; i < 8; i++) qnAllocatorFree(&a, recs[i]);
    // Block 0 went away and the last block took its place, renumbered.
    EXPECT_EQ(a.blockCount, 2u);
    EXPECT_EQ(recs[16]->slot, 0);
    EXPECT_EQ(a.blocks[0], recs[16]);
    // Record 16 is alone in its block, so that block goes and the remaining one moves to position
    // 0. Records 8 to 15 become slots 0 to 7, and the frees below rely on those rewritten numbers.
    qnAllocatorFree(&a, recs[16]);
    for (int i = 8; i < 16; i++) qnAllocatorFree(&a, recs[i]);
    EXPECT_EQ(a.blockCount, 0u);
    EXPECT_EQ(a.blocks, nullptr);
    EXPECT_EQ(a.bitmap, nullptr);
}

TEST(Allocator, CompactMovesLastBlockDownKeepingAddresses) {
    Allocator a = withSlots(8);
    std::vector<Rec*> recs;
    for (int i = 0; i < 16; i++) recs.push_back(static_cast<Rec*>(qnAllocatorTake(&a)));
    for (int i = 0; i < 8; i++) qnAllocatorFree(&a, recs[i]);
    void* second = a.blocks[1];
    // The result is the number of blocks left. Only the block's place in the table changes, so
    // pointers to records stay valid while their slots drop by 8.
    EXPECT_EQ(qnAllocatorCompact(&a), 1u);
    EXPECT_EQ(a.blocks[0], second);
    for (int i = 8; i < 16; i++) {
        EXPECT_EQ(recs[i]->slot, i - 8);
        EXPECT_EQ(recs[i], static_cast<Rec*>(second) + (i - 8));
    }
    // The bitmap byte has to move along with its block, or these live records would count as free.
    EXPECT_EQ(a.bitmap[0], 0xff);
    // Freeing through the renumbered slots works.
    for (int i = 8; i < 16; i++) qnAllocatorFree(&a, recs[i]);
    EXPECT_EQ(qnAllocatorCompact(&a), 0u);
    EXPECT_EQ(a.blocks, nullptr);
}

TEST(Allocator, CompactReexaminesAPositionAfterAMove) {
    Allocator a = withSlots(8);
    std::vector<Rec*> recs;
    for (int i = 0; i < 24; i++) recs.push_back(static_cast<Rec*>(qnAllocatorTake(&a)));
    // Blocks 0 and 2 empty, block 1 used: block 2 moves into 0 and is removed
    // in turn, leaving block 1 alone.
    for (int i = 0; i < 8; i++) qnAllocatorFree(&a, recs[i]);
    for (int i = 16; i < 24; i++) qnAllocatorFree(&a, recs[i]);
    // Going on after the first move without looking at position 0 again would leave the empty
    // block 2 there and return 2.
    EXPECT_EQ(qnAllocatorCompact(&a), 1u);
    EXPECT_EQ(recs[8]->slot, 0);
    qnAllocatorRelease(&a);
}

TEST(Allocator, ReleaseOfEmptyAllocatorDoesNothing) {
    Allocator a = withSlots(8);
    qnAllocatorRelease(&a);
    EXPECT_EQ(a.blockCount, 0u);
}

// A record with defaults of its own, for the way create functions take
// records: a reused slot must not hand its last owner's values to the next.
struct Made {
    char* name = nullptr;
    int64_t slot = -7;  // the Allocator's, whatever the default says
    uint32_t colour = 0xffffffffu;
    bool visible = true;
    double x = 0;
};

TEST(Allocator, NewStartsEachRecordAfreshAndKeepsItsSlot) {
    for (const bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "with slot field" : "without slot field");
        Allocator a;
        qnAllocatorInit(&a, "Made", sizeof(Made), indexed ? QN_INDEX_FIELD(Made, slot) : NoIndexField, 8, false);
        std::vector<Made*> made;
        for (int i = 0; i < 10; i++) made.push_back(qnAllocatorNew<Made>(&a));
        for (Made* m : made) {
            // Any non-null value will do, as the pointer is only compared and never followed.
            m->name = reinterpret_cast<char*>(m);
            m->colour = 0x12345678u;
            m->visible = false;
            m->x = 3.5;
        }
        // Slots 3 and 9 freed and taken again: the same memory, started anew.
        qnAllocatorFree(&a, made[3]);
        qnAllocatorFree(&a, made[9]);
        // The order matters: searchFrom is 3 after the frees, so the first take gets slot 3 and
        // the second passes the used slots 4 to 8 to reach 9.
        for (const int i : {3, 9}) {
            Made* again = qnAllocatorNew<Made>(&a);
            EXPECT_EQ(again, made[i]);
            EXPECT_EQ(again->name, nullptr);
            EXPECT_EQ(again->colour, 0xffffffffu);
            EXPECT_TRUE(again->visible);
            EXPECT_EQ(again->x, 0.0);
            // The defaults are written over the whole record, so the slot number must be put in
            // after them. Without an index field the default of -7 stays.
            EXPECT_EQ(again->slot, indexed ? i : -7);
        }
        // Freeing by the kept slot still finds the record.
        for (Made* m : made) qnAllocatorFree(&a, m);
        // Both blocks are kept when empty because releaseEmpty is false, so both bitmap bytes can
        // still be read.
        EXPECT_EQ(a.bitmap[0] | a.bitmap[1], 0);
        qnAllocatorRelease(&a);
    }
}

}  // namespace
