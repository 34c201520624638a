// Sounds without a device: creation, the frame-time advance with its end and
// loop rules, and the collection.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "engine/audio/sound.h"
#include "engine/audio/sound_source.h"
#include "engine/base/bulk.h"
#include "tests/engine/audio/test_source.h"

namespace {

int ends;
void countEnd(Sound*) { ends++; }

// Sounds live in the global qnSounds list, so TearDown empties it even when an ASSERT leaves a
// test early; otherwise the next test's count of 1 and listIndex of 0 would be off. A test body's
// TestSource is already destroyed by then, so freeing has to manage without reading a Sound's
// source.
class SoundTest : public testing::Test {
protected:
    void SetUp() override { ends = 0; }
    void TearDown() override { qnFreeAllSounds(); }
};

TEST_F(SoundTest, CreateStoresTheFieldsAndRestartRewinds) {
    TestSource src(1000, 1, std::vector<float>(10, 0.5f));
    // The three flags are autoFree, playing and looping, in that order, followed by volume and
    // speed. Neither 0.1 nor 1/3 is exact in binary, so the checks below also pin down that both
    // are narrowed to float.
    Sound* s = qnCreateSound(&src.source, true, false, true, 0.1, 1.0 / 3);
    EXPECT_EQ(s->source, &src.source);
    EXPECT_EQ(s->onEnd, nullptr);
    EXPECT_EQ(s->position, 0u);
    EXPECT_EQ(s->fraction, 0.0f);
    EXPECT_EQ(s->volume, 0.1f);
    EXPECT_EQ(s->speed, static_cast<float>(1.0 / 3));
    EXPECT_TRUE(s->autoFree);
    EXPECT_FALSE(s->playing);
    EXPECT_TRUE(s->looping);
    ASSERT_EQ(qnSounds.count, 1u);
    EXPECT_EQ(s->listIndex, 0);
    // Moved off the start by hand so that the rewind shows. The Sound was created with playing
    // false, so the restart must also set it playing.
    s->position = 7;
    s->fraction = 0.25f;
    qnRestartSound(s);
    EXPECT_EQ(s->position, 0u);
    EXPECT_EQ(s->fraction, 0.0f);
    EXPECT_TRUE(s->playing);
}

// One row holds a Sound's state before a single qnAdvanceSounds call and the state wanted after
// it.
struct AdvanceCase {
    const char* name;
    uint32_t frames;     // of a 1000 Hz mono source
    uint32_t available;  // frames decoded so far
    // Cast to LoadState in the loop. The rows use 0 for a queued source, 1 for one still loading
    // and 2 for one that is done.
    uint8_t loadState;
    bool playing, looping, hasSource;
    uint64_t position;
    float fraction, speed, seconds;
    uint64_t wantPosition;
    float wantFraction;
    bool wantPlaying;
    int wantEnds;
};

// A step adds seconds * rate * speed to position plus fraction, where position is whole frames and
// fraction the rest. From 3 and 0.5, 0.0035 s at 1000 Hz and speed 1 adds 3.5, which gives 7 and
// 0.
TEST_F(SoundTest, AdvanceFollowsTheEndAndLoopRules) {
    // Reaching the frame count ends a Sound that does not loop: 7 + 3 = 10 of 10 rewinds to 0,
    // clears playing and calls onEnd once. A looping one wraps by the length without onEnd: 8.5 +
    // 3 = 11.5 becomes 1.5. Neither happens before load state 2: with 5 frames there, 4 still goes
    // on to 7, and the next step waits at 7.
    const std::vector<AdvanceCase> cases = {
        {"a step and a half", 10, 10, 2, true, false, true, 0, 0.0f, 1.0f, 0.0035f, 3, 0.5f, true, 0},
        {"fractions add up", 10, 10, 2, true, false, true, 3, 0.5f, 1.0f, 0.0035f, 7, 0.0f, true, 0},
        {"speed scales the step", 10, 10, 2, true, false, true, 0, 0.0f, 2.0f, 0.0025f, 5, 0.0f, true, 0},
        {"not playing: untouched", 10, 10, 2, false, false, true, 4, 0.25f, 1.0f, 0.003f, 4, 0.25f, false, 0},
        {"no source: stops, no onEnd", 10, 10, 2, true, false, false, 4, 0.25f, 1.0f, 0.003f, 4, 0.25f, false, 0},
        {"runs off the end: stops", 10, 10, 2, true, false, true, 8, 0.0f, 1.0f, 0.003f, 0, 0.0f, false, 1},
        {"lands exactly on the end: stops", 10, 10, 2, true, false, true, 7, 0.0f, 1.0f, 0.003f, 0, 0.0f, false, 1},
        {"loops past the end", 10, 10, 2, true, true, true, 8, 0.5f, 1.0f, 0.003f, 1, 0.5f, true, 0},
        {"already past the end: stops without moving", 10, 10, 2, true, false, true, 12, 0.5f, 1.0f, 0.003f, 0, 0.0f,
         false, 1},
        {"already past the end: wraps, then moves", 10, 10, 2, true, true, true, 12, 0.0f, 1.0f, 0.003f, 5, 0.0f, true,
         0},
        {"still loading: goes past what is there", 10, 5, 1, true, false, true, 4, 0.0f, 1.0f, 0.003f, 7, 0.0f, true,
         0},
        {"still loading: waits at the end of it", 10, 5, 1, true, false, true, 7, 0.0f, 1.0f, 0.003f, 7, 0.0f, true, 0},
        {"queued: waits", 10, 0, 0, true, true, true, 0, 0.0f, 1.0f, 0.003f, 0, 0.0f, true, 0},
        {"no frames, not looping: ends", 0, 0, 2, true, false, true, 0, 0.0f, 1.0f, 0.003f, 0, 0.0f, false, 1},
        {"no frames, looping: stays at the start", 0, 0, 2, true, true, true, 0, 0.0f, 1.0f, 0.003f, 0, 0.0f, true, 0},
        {"negative speed: no progress", 10, 10, 2, true, false, true, 4, 0.0f, -1.0f, 0.003f, 4, 0.0f, true, 0},
        {"undefined speed: no progress", 10, 10, 2, true, false, true, 4, 0.0f, NAN, 0.003f, 4, 0.0f, true, 0},
    };
    for (const AdvanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so each row needs its own reset.
        ends = 0;
        TestSource src(1000, 1, std::vector<float>(c.frames, 0.5f));
        // The TestSource constructor marks the data as complete and finished; these two stores
        // replace that with the row's stage of loading.
        src.source.frames.store(c.available);
        src.source.loadState.store(static_cast<LoadState>(c.loadState));
        Sound* s = qnCreateSound(c.hasSource ? &src.source : nullptr, false, c.playing, c.looping, 1, c.speed);
        s->onEnd = countEnd;
        s->position = c.position;
        s->fraction = c.fraction;
        qnAdvanceSounds(c.seconds);
        EXPECT_EQ(s->position, c.wantPosition);
        // The comparison allows four units in the last place, which is next to nothing around 0,
        // so rows that want 0.0 must land on a whole frame.
        EXPECT_FLOAT_EQ(s->fraction, c.wantFraction);
        EXPECT_EQ(s->playing, c.wantPlaying);
        EXPECT_EQ(ends, c.wantEnds);
        // qnAdvanceSounds works on the whole list. A Sound left over from this row would be
        // advanced again in the next one, add to ends and point to a destroyed source.
        qnFreeSound(s);
    }
}

// onEnd may restart its Sound: it plays on from the start.
TEST_F(SoundTest, OnEndMayRestartTheSound) {
    TestSource src(1000, 1, std::vector<float>(10, 0.5f));
    Sound* s = qnCreateSound(&src.source, false, true, false, 1, 1);
    // The Sound must be stopped and rewound before onEnd is called; a stop written afterwards
    // would undo the restart made here.
    s->onEnd = [](Sound* sound) {
        ends++;
        qnRestartSound(sound);
    };
    // Each call moves one frame of ten, so the end is reached on calls 10 and 20, and the last
    // five calls leave position at 5.
    for (int i = 0; i < 25; i++) qnAdvanceSounds(0.001f);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(s->playing);
    EXPECT_EQ(s->position, 5u);
}

struct CollectCase {
    const char* name;
    bool autoFree, playing, hasSource;
    uint32_t available;
    uint8_t loadState;
    bool samples;
    bool collectable;
};

// With autoFree set, a Sound can go when it is not playing, has no source, or has a finished
// source with no frames. Without autoFree it stays whatever its state.
const std::vector<CollectCase> kCollectCases = {
    {"kept without autoFree, even stopped", false, false, true, 4, 2, true, false},
    {"kept without autoFree, even without a source", false, true, false, 4, 2, true, false},
    {"stopped", true, false, true, 4, 2, true, true},
    {"no source", true, true, false, 4, 2, true, true},
    {"playing", true, true, true, 4, 2, true, false},
    {"playing a source that finished empty", true, true, true, 0, 2, true, true},
    {"playing a source that failed", true, true, true, 0, 2, false, true},
    {"playing a source still loading its first frames", true, true, true, 0, 1, true, false},
    {"playing a queued source", true, true, true, 0, 0, true, false},
};

TEST_F(SoundTest, CollectableOnlyWithAutoFreeAndNothingToPlay) {
    for (const CollectCase& c : kCollectCases) {
        SCOPED_TRACE(c.name);
        TestSource src(1000, 1, std::vector<float>(4, 0.5f));
        src.source.frames.store(c.available);
        src.source.loadState.store(static_cast<LoadState>(c.loadState));
        // Null samples stand for a failed load, whereas an empty but successful one keeps a
        // non-null pointer.
        if (!c.samples) src.source.samples = nullptr;
        Sound* s = qnCreateSound(c.hasSource ? &src.source : nullptr, c.autoFree, c.playing, false, 1, 1);
        EXPECT_EQ(qnSoundCollectable(s), c.collectable);
        qnFreeSound(s);
    }
}

TEST_F(SoundTest, CollectionPassFreesTheCollectableSounds) {
    qnStartWorkersWithCount(2);
    std::deque<TestSource> sources;  // never moves what it holds
    std::vector<Sound*> kept;
    // Four of the nine rows are collectable, so 180 Sounds go in and 100 must remain.
    for (int copy = 0; copy < 20; copy++) {  // enough Sounds for both workers
        for (const CollectCase& c : kCollectCases) {
            TestSource& src = sources.emplace_back(1000, 1, std::vector<float>(4, 0.5f));
            src.source.frames.store(c.available);
            src.source.loadState.store(static_cast<LoadState>(c.loadState));
            if (!c.samples) src.source.samples = nullptr;
            Sound* s = qnCreateSound(c.hasSource ? &src.source : nullptr, c.autoFree, c.playing, false, 1, 1);
            if (!c.collectable) kept.push_back(s);
        }
    }
    qnCollectSounds(nullptr);
    ASSERT_EQ(qnSounds.count, kept.size());
    // Removals may move survivors within the list, so each one's listIndex must lead back to
    // itself. Their order is not checked.
    for (Sound* s : kept) EXPECT_EQ(qnListAt<Sound>(&qnSounds, static_cast<uint64_t>(s->listIndex)), s);
    qnStopWorkers();
}

TEST_F(SoundTest, FreeAllReleasesEverything) {
    TestSource src(1000, 1, std::vector<float>(4, 0.5f));
    // 500 Sounds fill one block of 384 and put 116 in a second.
    for (int i = 0; i < 500; i++) qnCreateSound(&src.source, false, true, true, 1, 1);
    EXPECT_EQ(qnSoundAllocator.blockCount, 2u);  // 384 a block
    qnFreeAllSounds();
    EXPECT_EQ(qnSounds.count, 0u);
    // The list gives up its storage too, not just its entries. TearDown then calls qnFreeAllSounds
    // again, so it must also work with nothing left.
    EXPECT_EQ(qnSounds.items, nullptr);
    EXPECT_EQ(qnSoundAllocator.blockCount, 0u);
}

}  // namespace
