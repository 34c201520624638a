// The rolling garbage-collection step and the hook Lists, without a display.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/gc.h"
#include "engine/core/gc_internal.h"
#include "tests/support/capture.h"

namespace {

std::vector<int> ran;
// The hook's argument is the number itself packed into the pointer by tag, so casting it back
// gives the number to record and nothing has to be allocated or freed.
void recordHook(void* arg) { ran.push_back(static_cast<int>(reinterpret_cast<intptr_t>(arg))); }

void* tag(int i) { return reinterpret_cast<void*>(static_cast<intptr_t>(i)); }

class RollingStep : public testing::Test {
protected:
    void SetUp() override {
        // The hook List, the accumulator and the position are globals that outlive a test. A hook
        // left behind by an earlier test would shorten the step, which is the period divided by
        // the hook count, so the fixture insists on an empty List.
        ASSERT_EQ(qnGCHooks.count, 0u);
        qnEngine.gcPeriod = 20.0;
        gcAccumulator = 0;
        gcPosition = 0;
        ran.clear();
    }
    // Removal moves the last hook into the freed place, so taking index 0 until the count is zero
    // reaches every hook without an index to keep in step.
    void TearDown() override {
        while (qnGCHooks.count) qnRemoveGCHook(qnListAt<GCHook>(&qnGCHooks, 0));
    }
    // Hooks 0 .. n-1, each recording its number.
    std::vector<GCHook*> addHooks(int n) {
        std::vector<GCHook*> hooks;
        for (int i = 0; i < n; i++) hooks.push_back(qnAddGCHook(recordHook, tag(i)));
        return hooks;
    }
};

TEST_F(RollingStep, NoHooksGatherNoTime) {
    // With an empty List there is no step to divide the period into, so these 102.5 seconds must
    // be dropped. If they were kept, the hook added below would run on the very next step.
    qnGCStep(100.0);
    qnGCStep(2.5);
    EXPECT_EQ(gcAccumulator, 0.0);
    // A hook added later starts from nothing gathered.
    addHooks(1);
    qnGCStep(19.0);
    EXPECT_TRUE(ran.empty());
    // One hook makes the step the whole period, 20 / 1 = 20 seconds, and 19 + 1 just reaches it: a
    // step is due at equality.
    qnGCStep(1.0);
    EXPECT_EQ(ran, std::vector<int>{0});
}

TEST_F(RollingStep, TenHooksAndALongFrame) {
    addHooks(10);
    qnGCStep(2.5);  // step is 2 seconds: one hook, 0.5 s kept
    EXPECT_EQ(ran, std::vector<int>{0});
    EXPECT_DOUBLE_EQ(gcAccumulator, 0.5);
    qnGCStep(1.0);  // 1.5 s: nothing yet
    EXPECT_EQ(ran.size(), 1u);
    qnGCStep(0.5);
    EXPECT_EQ(ran, (std::vector<int>{0, 1}));
    EXPECT_NEAR(gcAccumulator, 0.0, 1e-12);
}

TEST_F(RollingStep, SixtySecondFrameRunsOneTurn) {
    addHooks(10);
    qnGCStep(60.0);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Ten hooks at 2 seconds each use up 20 of the 60 seconds. A frame stops after one full turn
    // however much time is left, so 40 remain.
    EXPECT_DOUBLE_EQ(gcAccumulator, 40.0);
    // The rest is spent one turn per frame, wrapping around the List.
    ran.clear();
    // A frame of zero length still runs a full turn, because the 40 seconds already gathered are
    // enough for it.
    qnGCStep(0.0);
    EXPECT_EQ(ran.size(), 10u);
    EXPECT_EQ(ran.front(), 0);
    EXPECT_DOUBLE_EQ(gcAccumulator, 20.0);
    ran.clear();
    qnGCStep(0.0);
    EXPECT_EQ(ran.size(), 10u);
    EXPECT_DOUBLE_EQ(gcAccumulator, 0.0);
    ran.clear();
    qnGCStep(0.0);
    EXPECT_TRUE(ran.empty());
}

TEST_F(RollingStep, RemovingTheNextHookRunsTheLastInItsPlace) {
    std::vector<GCHook*> hooks = addHooks(10);
    qnGCStep(6.0);  // hooks 0, 1, 2; hook 3 is next
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    qnRemoveGCHook(hooks[3]);
    ASSERT_EQ(qnGCHooks.count, 9u);
    // The swap puts hook 9 at index 3, where the position already points, so it runs next and hook
    // 4 is not skipped.
    EXPECT_EQ(qnGCHooks.items[3], hooks[9]);
    ran.clear();
    // The step shrinks with the List: 20 / 9 seconds now.
    qnGCStep(20.0 / 9.0 + 1e-9);
    EXPECT_EQ(ran, std::vector<int>{9});
    // Removing hooks at the end of the turn sends the position back to 0.
    ran.clear();
    for (int i = 4; i <= 8; i++) qnRemoveGCHook(hooks[static_cast<size_t>(i)]);
    ASSERT_EQ(qnGCHooks.count, 4u);  // 0, 1, 2, 9
    // Position 4 now equals the count, one past the last item, so it must wrap to index 0 before
    // use. Four hooks make the step 5 seconds.
    qnGCStep(5.0 + 1e-9);
    EXPECT_EQ(ran, std::vector<int>{0});
}

void removeAll(void*) {
    ran.push_back(-1);
    while (qnGCHooks.count) qnRemoveGCHook(qnListAt<GCHook>(&qnGCHooks, 0));
}

TEST_F(RollingStep, AHookThatRemovesEveryHookEndsTheStep) {
    addHooks(2);
    // Added third, so 0 and 1 are recorded before it empties the List. The 100 seconds given would
    // pay for many more steps, yet none may run once the count is zero.
    qnAddGCHook(removeAll, nullptr);
    qnGCStep(100.0);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(qnGCHooks.count, 0u);
}

TEST_F(RollingStep, PeriodIsReadEachStep) {
    addHooks(4);
    qnEngine.gcPeriod = 2.0;
    qnGCStep(1.0);  // step 0.5: two hooks
    // The step is 2 / 4 = 0.5 seconds, so 1 second pays for two hooks. Had the 20 set by SetUp
    // still counted, the step would be 5 and no hook would run.
    EXPECT_EQ(ran, (std::vector<int>{0, 1}));
    qnEngine.gcPeriod = 20.0;
}

TEST_F(RollingStep, RemovingAHookTwiceIsReportedAndHarmless) {
    std::vector<GCHook*> hooks = addHooks(2);
    const char* diagnostic = "<List \"Quarn: GC Hooks\"> Attempt to remove item that was not in the list.\n";
    qnRemoveGCHook(hooks[0]);
    // The second removal must not free the record again.
    EXPECT_EQ(captureStdout([&] { qnRemoveGCHook(hooks[0]); }), diagnostic);
    // This record lives on the stack and was never added, so a removal that freed its argument
    // without finding it in the List would corrupt memory.
    GCHook stranger{recordHook, nullptr};
    EXPECT_EQ(captureStdout([&] { qnRemoveGCHook(&stranger); }), diagnostic);
    EXPECT_EQ(qnGCHooks.count, 1u);
    qnGCStep(20.0);
    EXPECT_EQ(ran, std::vector<int>{1});
}

bool yes(Texture*) { return true; }
bool no(Texture*) { return false; }
void preRender(Box*) {}

TEST(HookLists, AddAndRemoveByPointer) {
    qnAddTextureUsedHook(yes);
    qnAddTextureUsedHook(no);
    ASSERT_EQ(qnTextureUsedHooks.count, 2u);
    qnRemoveTextureUsedHook(yes);
    ASSERT_EQ(qnTextureUsedHooks.count, 1u);
    // The List stores untyped pointers, hence the cast. Removing the first entry has moved the
    // remaining one down to index 0.
    EXPECT_EQ(qnTextureUsedHooks.items[0], reinterpret_cast<void*>(no));
    std::string out = captureStdout([] { qnRemoveTextureUsedHook(yes); });
    EXPECT_EQ(out, "<List \"Quarn: TextureUsed Hooks\"> Attempt to remove item that was not in the list.\n");
    qnRemoveTextureUsedHook(no);
    EXPECT_EQ(qnTextureUsedHooks.count, 0u);

    qnAddPreRenderHook(preRender);
    EXPECT_EQ(qnPreRenderHooks.count, 1u);
    qnRemovePreRenderHook(preRender);
    out = captureStdout([] { qnRemovePreRenderHook(preRender); });
    EXPECT_EQ(out, "<List \"Quarn: PreRender Hooks\"> Attempt to remove item that was not in the list.\n");

    out = captureStdout([] { qnRemoveSoundSourceUsedHook(nullptr); });
    EXPECT_EQ(out, "<List \"Quarn: SoundSourceUsed Hooks\"> Attempt to remove item that was not in the list.\n");

    // The List holds the address of this local, so it has to be removed before the test returns.
    ZHook z{nullptr, nullptr, 4};
    qnAddZHook(&z);
    EXPECT_EQ(qnZHooks.count, 1u);
    qnRemoveZHook(&z);
    EXPECT_EQ(qnZHooks.count, 0u);
    out = captureStdout([&] { qnRemoveZHook(&z); });
    EXPECT_EQ(out, "<List \"Quarn: Z-Hooks\"> Attempt to remove item that was not in the list.\n");
}

}  // namespace
