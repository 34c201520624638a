// Sliders: the placing rules as a table, then grabbing, dragging and letting
// go through the real event queue and frame step.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/core/keybind.h"
#include "engine/ui/box.h"
#include "engine/ui/slider.h"
#include "tests/support/engine_main.h"
#include "tests/support/input.h"

namespace {

// Checks how a slider turns a pointer position or a set value into its thumb's place, length and
// value. The table half calls the two placing functions directly, with a fresh slider for every
// row. The drag half queues mouse events and lets frames handle them, then reads the thumb, the
// engine's held slider and two counters bumped by callbacks. Pushed events take effect when a
// frame runs, so those checks must follow runFrames or movePointer. Several tests destroy the
// slider part way, and the fixture's pointer has to be cleared when they do.
const double Eps = 1e-9;

enum Op { Pointer, Value };

// Positions along the slider's axis (x, or y when vertical); the other axis
// does not take part.
struct Case {
    // Becomes part of the test's name once punctuation and spaces turn into underscores, so two
    // rows must still differ after that.
    const char* name;
    bool vertical, fillBar, inverted;
    double trackPos, trackSize, thumbPos, thumbSize;
    double min, max;
    Op op;
    // A position along the axis for Pointer, or the value to set for Value.
    double input;
    // wantValue can differ from the input of a Value row: a vertical thumb set to 0.25 ends at
    // 0.575 and then reports 0.75.
    double wantPos, wantSize, wantValue;
};

// A thumb centres on the pointer and travels the track's length less its own. With track 0.2 to
// 0.8 and a thumb of 0.1, pointer 0.5 puts its top at 0.45, and (0.45 - 0.2) / 0.5 gives 0.5. A
// fill bar changes length instead: the vertical one at pointer 0.5 runs from there to the track's
// end at 0.8, so it is 0.3 long.
const Case SliderCases[] = {
    // The options menu's volume bar: track and bar at (0.1, 0.225, 0.8, 0.15).
    {"volume bar, middle", false, true, false, 0.1, 0.8, 0.1, 0.8, 0, 1, Pointer, 0.5, 0.1, 0.4, 0.5},
    {"volume bar, left of the track", false, true, false, 0.1, 0.8, 0.1, 0.8, 0, 1, Pointer, 0.05, 0.1, 0, 0},
    {"volume bar, right of the track", false, true, false, 0.1, 0.8, 0.1, 0.8, 0, 1, Pointer, 0.95, 0.1, 0.8, 1},
    {"volume bar, set 0.25", false, true, false, 0.1, 0.8, 0.1, 0.8, 0, 1, Value, 0.25, 0.1, 0.2, 0.25},
    // A vertical thumb: track y 0.2, height 0.6, thumb height 0.1.
    {"vertical thumb, above the track", true, false, false, 0.2, 0.6, 0.2, 0.1, 0, 1, Pointer, 0.1, 0.2, 0.1, 0},
    {"vertical thumb, top edge", true, false, false, 0.2, 0.6, 0.2, 0.1, 0, 1, Pointer, 0.2, 0.2, 0.1, 0},
    {"vertical thumb, middle", true, false, false, 0.2, 0.6, 0.2, 0.1, 0, 1, Pointer, 0.5, 0.45, 0.1, 0.5},
    {"vertical thumb, low end", true, false, false, 0.2, 0.6, 0.2, 0.1, 0, 1, Pointer, 0.85, 0.7, 0.1, 1},
    {"vertical thumb, below the track", true, false, false, 0.2, 0.6, 0.2, 0.1, 0, 1, Pointer, 0.95, 0.7, 0.1, 1},
    // Setting a vertical thumb mirrors: max lands at the top.
    {"vertical thumb, set 1", true, false, false, 0.2, 0.6, 0.45, 0.1, 0, 1, Value, 1, 0.2, 0.1, 0},
    {"vertical thumb, set 0.25", true, false, false, 0.2, 0.6, 0.2, 0.1, 0, 1, Value, 0.25, 0.575, 0.1, 0.75},
    {"vertical thumb, range 2 to 4", true, false, false, 0.2, 0.6, 0.2, 0.1, 2, 4, Pointer, 0.5, 0.45, 0.1, 3},
    // Inverted.
    {"horizontal thumb inverted, right end", false, false, true, 0.1, 0.8, 0.1, 0.1, 0, 1, Pointer, 0.95, 0.8, 0.1, 0},
    {"horizontal thumb inverted, left end", false, false, true, 0.1, 0.8, 0.5, 0.1, 0, 1, Pointer, 0.05, 0.1, 0.1, 1},
    {"horizontal thumb inverted, set 0.25", false, false, true, 0.1, 0.8, 0.1, 0.1, 0, 1, Value, 0.25, 0.625, 0.1,
     0.25},
    {"vertical thumb inverted, top", true, false, true, 0.2, 0.6, 0.5, 0.1, 0, 1, Pointer, 0.2, 0.2, 0.1, 1},
    {"vertical thumb inverted, bottom", true, false, true, 0.2, 0.6, 0.2, 0.1, 0, 1, Pointer, 0.85, 0.7, 0.1, 0},
    {"vertical thumb inverted, set 0.25", true, false, true, 0.2, 0.6, 0.2, 0.1, 0, 1, Value, 0.25, 0.325, 0.1, 0.75},
    {"vertical fill bar, grows up", true, true, false, 0.2, 0.6, 0.2, 0.6, 0, 1, Pointer, 0.5, 0.5, 0.3, 0.5},
    {"vertical fill bar, above the track", true, true, false, 0.2, 0.6, 0.2, 0.6, 0, 1, Pointer, 0.1, 0.2, 0.6, 1},
    {"vertical fill bar, set 0.25", true, true, false, 0.2, 0.6, 0.2, 0.6, 0, 1, Value, 0.25, 0.65, 0.15, 0.25},
    {"vertical fill bar inverted, grows down", true, true, true, 0.2, 0.6, 0.2, 0.6, 0, 1, Pointer, 0.35, 0.2, 0.15,
     0.75},
    {"horizontal fill bar inverted, grows left", false, true, true, 0.1, 0.8, 0.1, 0.8, 0, 1, Pointer, 0.3, 0.3, 0.6,
     0.25},
    // Degenerate sliders give the low end, never NaN.
    {"thumb as long as the track", true, false, false, 0.2, 0.6, 0.2, 0.6, 0, 1, Pointer, 0.5, 0.2, 0.6, 0},
    {"fill bar on an empty track", false, true, false, 0.1, 0, 0.1, 0, 0, 1, Pointer, 0.1, 0.1, 0, 0},
    {"no range", false, false, false, 0.1, 0.8, 0.3, 0.1, 2, 2, Value, 5, 0.1, 0.1, 2},
};

class SliderTable : public testing::TestWithParam<Case> {};

TEST_P(SliderTable, PlacesThumbAndValue) {
    const Case& c = GetParam();
    Box* track = qnCreateBox(nullptr, nullptr);
    Box* thumb = qnCreateBox(nullptr, nullptr);
    if (c.vertical) {
        qnPlaceBox(track, 0.45, c.trackPos, 0.05, c.trackSize, 20);
        qnPlaceBox(thumb, 0.45, c.thumbPos, 0.05, c.thumbSize, 19);
    } else {
        qnPlaceBox(track, c.trackPos, 0.225, c.trackSize, 0.15, 20);
        qnPlaceBox(thumb, c.thumbPos, 0.225, c.thumbSize, 0.15, 19);
    }
    Slider* s = qnCreateSlider(track, thumb, c.vertical, c.fillBar, c.inverted);
    // The range must be in place before the operation, which scales by it: 2 to 4 turns the middle
    // of the track into 3.
    s->min = c.min;
    s->max = c.max;
    if (c.op == Pointer) qnSetSliderFromPointer(s, c.input);
    else qnSetSliderValue(s, c.input);
    const double pos = c.vertical ? thumb->y : thumb->x, size = c.vertical ? thumb->h : thumb->w;
    EXPECT_NEAR(pos, c.wantPos, Eps);
    EXPECT_NEAR(size, c.wantSize, Eps);
    EXPECT_NEAR(s->value, c.wantValue, Eps);
    // The other axis is never touched.
    EXPECT_EQ(c.vertical ? thumb->x : thumb->y, c.vertical ? 0.45 : 0.225);
    // The track and thumb boxes go with the slider, so they are not destroyed separately.
    qnDestroySlider(s);
}

// googletest takes only letters, digits and underscores in a parameter name, hence the rewriting
// of the readable one.
INSTANTIATE_TEST_SUITE_P(Cases, SliderTable, testing::ValuesIn(SliderCases), [](const testing::TestParamInfo<Case>& i) {
    std::string n = i.param.name;
    // The cast to unsigned char is needed because std::isalnum is undefined for negative values.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(SliderTableRoundTrip, HorizontalThumbSetAndDragAgree) {
    Box* track = qnCreateBox(nullptr, nullptr);
    Box* thumb = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(track, 0.1, 0.4, 0.8, 0.1, 20);
    qnPlaceBox(thumb, 0.1, 0.4, 0.1, 0.1, 19);
    Slider* s = qnCreateSlider(track, thumb, false, false, false);
    s->min = -5;
    s->max = 5;
    // Setting 1.25 is 0.625 of the range, so the thumb's x is 0.1 + 0.625 * 0.7 = 0.5375. A
    // pointer on its centre, 0.5875, must lead back to 1.25.
    for (double v : {-5.0, -2.5, 0.0, 1.25, 5.0}) {
        qnSetSliderValue(s, v);
        EXPECT_NEAR(s->value, v, Eps);
        qnSetSliderFromPointer(s, thumb->x + thumb->w / 2);
        EXPECT_NEAR(s->value, v, Eps);
    }
    qnDestroySlider(s);
}

// At namespace scope so that the captureless callbacks can reach them; SetUp zeroes both before
// each drag test.
int changes;
int rightReleases;

// A vertical thumb slider: track (0.45, 0.2, 0.05, 0.6), thumb 0.1 tall at
// the top. Its thumb's top is the pointer's y less 0.05, between 0.2 and 0.7.
class SliderDrag : public testing::Test {
protected:
    void SetUp() override {
        // With this size the positions used below are whole pixels, such as 0.475 * 1280 = 608 and
        // 0.6 * 720 = 432. SDL mouse events carry integers, so other fractions could miss the Eps
        // tolerance.
        setWindowSize(1280, 720);
        track = qnCreateBox(nullptr, nullptr);
        thumb = qnCreateBox(nullptr, nullptr);
        qnPlaceBox(track, 0.45, 0.2, 0.05, 0.6, 20);
        qnPlaceBox(thumb, 0.45, 0.2, 0.05, 0.1, 19);
        slider = qnCreateSlider(track, thumb, true, false, false);
        slider->min = 0;
        slider->max = 1;
        slider->onChange = [](Slider*) { changes++; };
        changes = rightReleases = 0;
        qnBind("Slider Test Right Release", qnMouseInput(SDL_BUTTON_RIGHT))->onUp = [](KeyBind*) { rightReleases++; };
    }
    void TearDown() override {
        // Asking by the same name and input reaches the bind made in SetUp; clearing its callback
        // stops later tests from counting here.
        qnBind("Slider Test Right Release", qnMouseInput(SDL_BUTTON_RIGHT))->onUp = nullptr;
        if (slider) qnDestroySlider(slider);
        // The held slider is engine-wide state, so a drag left open by one test must not reach the
        // next.
        qnHeldSlider = nullptr;
        destroyAllBoxes();
        runFrames(1);
    }
    Box* track = nullptr;
    Box* thumb = nullptr;
    // Null once a test has destroyed the slider, which tells TearDown to leave it alone.
    Slider* slider = nullptr;
};

TEST_F(SliderDrag, PressOnTheTrackJumpsTheThumbInTheSameFrame) {
    ASSERT_TRUE(movePointer(0.475, 0.6));
    pushPress(SDL_BUTTON_LEFT, 0.475, 0.6);
    runFrames(1);
    EXPECT_EQ(qnHeldSlider, slider);
    // The top is 0.6 - 0.05 = 0.55, and (0.55 - 0.2) / 0.5 gives the 0.7 below.
    EXPECT_NEAR(thumb->y, 0.55, Eps);
    EXPECT_NEAR(slider->value, 0.7, Eps);
    EXPECT_EQ(changes, 1);
}

TEST_F(SliderDrag, DragFollowsEveryFrameUntilAnyButtonIsReleased) {
    ASSERT_TRUE(movePointer(0.475, 0.25));
    pushPress(SDL_BUTTON_LEFT, 0.475, 0.25);  // on the thumb
    runFrames(1);
    ASSERT_EQ(qnHeldSlider, slider);
    ASSERT_TRUE(movePointer(0.475, 0.5));
    // No runFrames is needed here because movePointer has already let the slider follow.
    EXPECT_NEAR(thumb->y, 0.45, Eps);
    EXPECT_NEAR(slider->value, 0.5, Eps);
    // onChange runs every frame of the drag, moved or not.
    const int before = changes;
    runFrames(3);
    EXPECT_EQ(changes, before + 3);
    // Far outside the track the value stays clamped.
    ASSERT_TRUE(movePointer(0.9, 0.95));
    // Pointer y 0.95 would put the top at 0.9, so it stops at 0.7, the track's end less the thumb.
    // The x of 0.9 plays no part.
    EXPECT_NEAR(thumb->y, 0.7, Eps);
    // Compared exactly: the clamped end has to be max itself, not a number close to it.
    EXPECT_EQ(slider->value, 1);

    // Releasing the right button ends the left-button drag: one last update
    // from the release's own position, and the bind hears the release.
    pushRelease(SDL_BUTTON_RIGHT, 0.475, 0.4);
    const int beforeRelease = changes;
    runFrames(1);
    EXPECT_EQ(qnHeldSlider, nullptr);
    // The pointer last stood at y 0.95, which would give 0.7; 0.35 shows that the release's 0.4
    // was used.
    EXPECT_NEAR(thumb->y, 0.35, Eps);
    EXPECT_NEAR(slider->value, 0.3, Eps);
    // One call, so the release's update and the frame's own drag update must not both run.
    EXPECT_EQ(changes, beforeRelease + 1);
    EXPECT_EQ(rightReleases, 1);
    ASSERT_TRUE(movePointer(0.475, 0.7));
    EXPECT_NEAR(thumb->y, 0.35, Eps);
    EXPECT_EQ(changes, beforeRelease + 1);
}

TEST_F(SliderDrag, DestroyingTheHeldSliderEndsTheDrag) {
    ASSERT_TRUE(movePointer(0.475, 0.25));
    pushPress(SDL_BUTTON_LEFT, 0.475, 0.25);
    runFrames(1);
    ASSERT_EQ(qnHeldSlider, slider);
    // Counted before the slider goes, as both of its boxes should leave the list with it.
    const uint64_t boxes = qnBoxes.count;
    qnDestroySlider(slider);
    slider = nullptr;
    EXPECT_EQ(qnHeldSlider, nullptr);
    EXPECT_EQ(qnBoxes.count, boxes - 2);
    // Frames and the release go on without touching the freed Slider.
    ASSERT_TRUE(movePointer(0.475, 0.5));
    pushRelease(SDL_BUTTON_LEFT, 0.475, 0.5);
    runFrames(2);
    // The single change is the one from the press frame.
    EXPECT_EQ(changes, 1);
}

TEST_F(SliderDrag, OnChangeMayDestroyItsOwnSlider) {
    // onChange may tear its own Slider down in the middle of a drag.
    slider->onChange = [](Slider* s) {
        changes++;
        qnDestroySlider(s);
    };
    ASSERT_TRUE(movePointer(0.475, 0.25));
    pushPress(SDL_BUTTON_LEFT, 0.475, 0.25);
    // Queued behind the press, so the release is handled after the callback has already freed the
    // slider.
    pushRelease(SDL_BUTTON_LEFT, 0.475, 0.3);
    runFrames(2);
    slider = nullptr;
    // A second call would have been made on a freed slider.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(qnHeldSlider, nullptr);
}

}  // namespace
