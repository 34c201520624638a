/*
 * Takes the List of item pointers through its whole life: set up without storage, growth and
 * shrinking by a fixed step, removal, clearing and compacting. The items live on the stack, so the
 * tests have only the List's own storage to release. Where an index field is in use, the stored
 * index must equal the item's position after adds and removals. Misuse is checked by capturing the
 * printed line and comparing the List with a copy taken before.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/list.h"
#include "tests/support/capture.h"

namespace {

// The List writes an item's position into listIndex when given that field's offset, and checks it
// again on removal.
struct Item {
    int value;
    int64_t listIndex;
};

List indexed(bool ordered, uint64_t growStep = 4, bool shrink = true) {
    List l;
    qnListInit(&l, "Things", QN_INDEX_FIELD(Item, listIndex), ordered, growStep, shrink);
    return l;
}

std::vector<int> values(const List& l) {
    std::vector<int> v;
    for (uint64_t i = 0; i < l.count; i++) v.push_back(qnListAt<Item>(&l, i)->value);
    return v;
}

void expectIndicesMatchPositions(const List& l) {
    for (uint64_t i = 0; i < l.count; i++)
        EXPECT_EQ(qnListAt<Item>(&l, i)->listIndex, static_cast<int64_t>(i)) << "at " << i;
}

TEST(List, InitSetsFieldsAndAllocatesNothing) {
    List l;
    EXPECT_EQ(qnListInit(&l, "X", 8, true, 16, false), &l);
    EXPECT_STREQ(l.name, "X");
    EXPECT_EQ(l.items, nullptr);
    EXPECT_EQ(l.count, 0u);
    EXPECT_EQ(l.capacity, 0u);
    EXPECT_EQ(l.growStep, 16u);
    EXPECT_EQ(l.indexOffset, 8);
    EXPECT_TRUE(l.ordered);
    EXPECT_FALSE(l.shrink);
}

TEST(List, GrowsByFixedStepAndSetsIndices) {
    List l = indexed(false, 3);
    Item items[7];
    for (int i = 0; i < 7; i++) {
        items[i].value = i;
        qnListAdd(&l, &items[i]);
        // Capacity is the count rounded up to whole steps of 3: the item at i = 2 still fits in 3,
        // i = 3 takes it to 6 and i = 6 to 9.
        EXPECT_EQ(l.capacity, (static_cast<uint64_t>(i) / 3 + 1) * 3);
    }
    EXPECT_EQ(values(l), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    expectIndicesMatchPositions(l);
    qnListClear(&l, nullptr, true);
}

// Removal of position 0 from a list of three, by kind of List.
struct RemovalCase {
    const char* what;
    bool ordered;
    bool withIndex;
    std::vector<int> expected;
};

class ListRemoval : public testing::TestWithParam<RemovalCase> {};

TEST_P(ListRemoval, FirstOfThree) {
    const RemovalCase& c = GetParam();
    List l;
    qnListInit(&l, "R", c.withIndex ? QN_INDEX_FIELD(Item, listIndex) : NoIndexField, c.ordered, 8, true);
    // The index fields start at -5, an impossible position, so a correct value afterwards must
    // have been written by the List.
    Item items[3] = {{10, -5}, {11, -5}, {12, -5}};
    for (Item& it : items) qnListAdd(&l, &it);
    // An ordered List moves the later items down, giving 11, 12; an unordered one puts the last
    // item in the hole, giving 12, 11. Moved items need a new index either way: 12 goes from 2 to
    // 1 or to 0.
    qnListRemove(&l, &items[0]);
    EXPECT_EQ(values(l), c.expected);
    if (c.withIndex) expectIndicesMatchPositions(l);
    qnListClear(&l, nullptr, true);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ListRemoval,
                         testing::Values(RemovalCase{"ordered_indexed", true, true, {11, 12}},
                                         RemovalCase{"ordered_plain", true, false, {11, 12}},
                                         RemovalCase{"unordered_indexed", false, true, {12, 11}},
                                         RemovalCase{"unordered_plain", false, false, {12, 11}}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(List, RemovingLastItemFreesStorageAndNextAddTakesOneStep) {
    List l = indexed(false, 5);
    Item a{1, 0};
    qnListAdd(&l, &a);
    qnListRemove(&l, &a);
    EXPECT_EQ(l.items, nullptr);
    EXPECT_EQ(l.capacity, 0u);
    qnListAdd(&l, &a);
    EXPECT_EQ(l.capacity, 5u);
    qnListClear(&l, nullptr, true);
}

TEST(List, GrowStepOneReallocatesOnEveryAddAndShrinksOnEveryRemoval) {
    List l = indexed(true, 1);
    Item items[4] = {};
    for (uint64_t i = 0; i < 4; i++) {
        qnListAdd(&l, &items[i]);
        EXPECT_EQ(l.capacity, i + 1);
    }
    // Stops with one item left, so the capacities checked are 3, 2 and 1.
    for (uint64_t i = 4; i > 1; i--) {
        qnListRemove(&l, &items[i - 1]);
        EXPECT_EQ(l.capacity, i - 1);
    }
    qnListClear(&l, nullptr, true);
}

TEST(List, ShrinksOneStepPerRemovalOnlyWhenAStepIsFree) {
    List l = indexed(false, 4);
    Item items[8] = {};
    for (Item& it : items) qnListAdd(&l, &it);
    ASSERT_EQ(l.capacity, 8u);
    // Eight items fill two steps of 4. The first three removals leave 7, 6 and 5, which still need
    // both; the fourth leaves 4, so a whole step is free and goes.
    const uint64_t expected[] = {8, 8, 8, 4, 4, 4, 4};
    for (int i = 0; i < 7; i++) {
        qnListRemove(&l, qnListAt<Item>(&l, 0));
        EXPECT_EQ(l.capacity, expected[i]) << "after removal " << i + 1;
    }
    qnListClear(&l, nullptr, true);
}

TEST(List, NoShrinkKeepsStorage) {
    List l = indexed(false, 4, false);
    Item a{}, b{};
    qnListAdd(&l, &a);
    qnListAdd(&l, &b);
    qnListRemove(&l, &a);
    qnListRemove(&l, &b);
    EXPECT_NE(l.items, nullptr);
    EXPECT_EQ(l.capacity, 4u);
    qnListClear(&l, nullptr, true);
}

// Each misuse prints exactly one line and leaves the List as it was.
struct MisuseCase {
    const char* what;
    bool withIndex;
    int64_t strayIndex;  // index field of the foreign item
    int members;
    const char* message;
};

class ListMisuse : public testing::TestWithParam<MisuseCase> {};

TEST_P(ListMisuse, PrintsOneLineAndChangesNothing) {
    const MisuseCase& c = GetParam();
    List l;
    qnListInit(&l, "Quarn: Boxes", c.withIndex ? QN_INDEX_FIELD(Item, listIndex) : NoIndexField, false, 4, true);
    Item members[3] = {{0, 0}, {1, 0}, {2, 0}};
    for (int i = 0; i < c.members; i++) qnListAdd(&l, &members[i]);
    Item stray{99, c.strayIndex};
    // Copies the header, not the storage behind it, so the items check below shows that the List
    // still points to the same storage.
    List before = l;
    std::string out = captureStdout([&] { qnListRemove(&l, &stray); });
    EXPECT_EQ(out, std::string("<List \"Quarn: Boxes\"> ") + c.message + "\n");
    EXPECT_EQ(l.count, before.count);
    EXPECT_EQ(l.capacity, before.capacity);
    EXPECT_EQ(l.items, before.items);
    qnListClear(&l, nullptr, true);
}

// With three members an index of 3 is already out of range, and with none even 0 is; -1 read as
// unsigned is 2^64-1, so it gets the same message. Index 1 is in range, but its slot holds another
// item, hence the ownership message.
INSTANTIATE_TEST_SUITE_P(
    Messages, ListMisuse,
    testing::Values(
        MisuseCase{"not_in_list", false, 0, 2, "Attempt to remove item that was not in the list."},
        MisuseCase{"empty_indexed_list", true, 0, 0, "Attempt to remove item with an invalid index."},
        MisuseCase{"index_past_end", true, 3, 3, "Attempt to remove item with an invalid index."},
        MisuseCase{"negative_index_reads_as_huge", true, -1, 3, "Attempt to remove item with an invalid index."},
        MisuseCase{"index_of_another_item", true, 1, 3, "Attempt to remove item with an index it did not own."}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(List, SuccessfulRemovalPrintsNothing) {
    List l = indexed(true);
    Item a{}, b{};
    qnListAdd(&l, &a);
    qnListAdd(&l, &b);
    EXPECT_EQ(captureStdout([&] { qnListRemove(&l, &a); }), "");
    qnListClear(&l, nullptr, true);
}

std::vector<int> visited;

TEST(List, ClearCallsFnInOrderAndReleasesOnRequest) {
    List l = indexed(false);
    Item items[3] = {{1, 0}, {2, 0}, {3, 0}};
    for (Item& it : items) qnListAdd(&l, &it);
    visited.clear();
    // Passing false empties the List but keeps its storage; the second clear, now with no items,
    // still frees it.
    qnListClear(
        &l, [](void* p) { visited.push_back(static_cast<Item*>(p)->value); }, false);
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(l.count, 0u);
    EXPECT_NE(l.items, nullptr);
    qnListClear(&l, nullptr, true);
    EXPECT_EQ(l.items, nullptr);
    EXPECT_EQ(l.capacity, 0u);
    // Clearing a List with no storage does nothing, not even the callback.
    qnListClear(
        &l, [](void*) { FAIL(); }, true);
}

TEST(List, DestroyAllRemovesFirstItemUntilEmpty) {
    // Static because the callback below captures nothing, and such a lambda can name l only if l
    // has static storage.
    static List l;
    l = indexed(true);
    Item items[4] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
    for (Item& it : items) qnListAdd(&l, &it);
    visited.clear();
    // The callback must take the item out itself, or the List would never get empty. The order
    // relies on an ordered List: an unordered one would give 1, 4, 3, 2, as the last item fills
    // the first place.
    qnListDestroyAll(&l, [](void* p) {
        visited.push_back(static_cast<Item*>(p)->value);
        qnListRemove(&l, p);
    });
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(l.count, 0u);
}

TEST(List, CompactRoundsCapacityToStepsNeeded) {
    List l = indexed(false, 4, false);
    Item items[10] = {};
    for (Item& it : items) qnListAdd(&l, &it);
    // Ten items took three steps, 12 places, and without shrinking the seven removals leave that
    // alone. Compacting for the 3 items left rounds up to one step of 4.
    for (int i = 0; i < 7; i++) qnListRemove(&l, qnListAt<Item>(&l, 0));
    ASSERT_EQ(l.capacity, 12u);
    qnListCompact(&l);
    EXPECT_EQ(l.capacity, 4u);
    EXPECT_EQ(l.count, 3u);
    for (int i = 0; i < 3; i++) qnListRemove(&l, qnListAt<Item>(&l, 0));
    qnListCompact(&l);
    EXPECT_EQ(l.items, nullptr);
    EXPECT_EQ(l.capacity, 0u);
    qnListCompact(&l);  // nothing to do
}

}  // namespace
