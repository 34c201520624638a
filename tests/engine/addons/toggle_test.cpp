// Togglers: layout, switching by click (through the real event queue) and by
// call, the glide, the texture hook and the module's counted start and stop.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/addons/toggle/toggle.h"
#include "engine/addons/toggle/toggle_internal.h"
#include "engine/core/app.h"
#include "engine/core/gc.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "tests/support/capture.h"
#include "tests/support/engine_main.h"
#include "tests/support/input.h"

namespace {

// Checks where a Toggler places its boxes, how its knob glides and when its callback runs. A state
// change, by click or tglSetState, sets state and look at once and runs onChange; position then
// moves between 0 (off) and 1 (on), either in real frames or through tglAdvance with a chosen time
// step. The knob's x follows position. The tests share the changes counter and a parent box, both
// set up afresh in SetUp, and each tglInit needs its tglQuit.
const double kEps = 1e-9;
const uint32_t kOn = 0xff00c000u, kOff = 0xff0000c0u;
// With the parent (0.1, 0.1, 0.5, 0.1) and switch start 0.5 the track spans
// x 0.375 to 0.575 and the knob, 0.09 wide, starts at 0.385 (off) and ends
// at 0.475 (on).
const double kKnobOffX = 0.385, kKnobW = 0.09;

int changes;
void countChange(Toggler*) { changes++; }

// Compares addresses without reading through t, so it may be asked about a texture that has
// already been collected.
bool registered(const Texture* t) {
    for (uint64_t i = 0; i < qnTextures.count; i++)
        if (qnTextures.items[i] == t) return true;
    return false;
}

class ToggleTest : public testing::Test {
protected:
    void SetUp() override {
        setWindowSize(1280, 720);
        qnSetDefaultFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        tglInit();
        parent = qnCreateBox(nullptr, nullptr);
        qnPlaceBox(parent, 0.1, 0.1, 0.5, 0.1, 10);
        changes = 0;
    }
    // tglQuit comes before the boxes go, because Togglers still refer to theirs; the parent is not
    // theirs and is left to destroyAllBoxes.
    void TearDown() override {
        tglQuit();
        destroyAllBoxes();
        runFrames(1);
    }
    Toggler* make(uint8_t state, Texture* on = nullptr, Texture* off = nullptr) {
        Toggler* t = tglCreateToggler("Fullscreen", parent, state, 0.5, on, off, kOn, kOff);
        // Set after creation, so changes counts only later switches.
        t->onChange = countChange;
        return t;
    }
    static void clickAt(double x, double y) {
        pushPress(SDL_BUTTON_LEFT, x, y);
        pushRelease(SDL_BUTTON_LEFT, x, y);
        runFrames(1);
    }
    // Reads the knob's present x, so it hits the knob in mid-glide too; 0.15 is the middle of the
    // parent's height.
    static void clickKnob(const Toggler* t) { clickAt(t->knob->x + t->knob->w / 2, 0.15); }
    Box* parent = nullptr;
};

TEST_F(ToggleTest, LayoutForSwitchStartHalf) {
    Toggler* t = make(0);
    EXPECT_NEAR(t->track->x, 0.1 + 0.55 * 0.5, kEps);
    EXPECT_NEAR(t->track->x + t->track->w, 0.1 + 0.95 * 0.5, kEps);
    EXPECT_NEAR(t->track->y, 0.11, kEps);
    EXPECT_NEAR(t->track->h, 0.08, kEps);
    EXPECT_EQ(t->track->z, 9);
    EXPECT_EQ(t->track->fillColour, 0xff7f7f7fu);
    EXPECT_EQ(t->track->borderColour, 0xff3f3f3fu);
    EXPECT_NEAR(t->knob->x, kKnobOffX, kEps);
    EXPECT_NEAR(t->knob->w, kKnobW, kEps);
    EXPECT_NEAR(t->knob->y, 0.115, kEps);
    EXPECT_NEAR(t->knob->h, 0.07, kEps);
    EXPECT_EQ(t->knob->z, 8);
    EXPECT_NEAR(t->offX, kKnobOffX, kEps);
    EXPECT_EQ(t->knob->fillColour, kOff);
    EXPECT_EQ(t->position, 0);
    EXPECT_EQ(t->moving, 0);
    EXPECT_NEAR(t->label->x, 0.1, kEps);
    EXPECT_NEAR(t->label->w, 0.45, kEps);
    EXPECT_EQ(t->label->z, 10);
    EXPECT_EQ(t->label->alignX, 1);
    EXPECT_EQ(t->label->texture, qnRenderText("Fullscreen", 0xffffffffu, qnLabelFont()));
    // The comparison above relies on equal text, colour and font giving the same texture, but it
    // would also hold if both renderings had failed and returned null.
    EXPECT_NE(t->label->texture, nullptr);

    // A Toggler created on starts at the on end, with no glide from off.
    Toggler* on = make(1);
    EXPECT_NEAR(on->knob->x, kKnobOffX + kKnobW, kEps);
    EXPECT_EQ(on->position, 1);
    EXPECT_EQ(on->knob->fillColour, kOn);
    EXPECT_EQ(on->moving, 0);
}

TEST_F(ToggleTest, FullSwingTakesAThirdOfASecond) {
    Toggler* t = make(0);
    tglSetState(t, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(t->knob->fillColour, kOn);  // the look changes at once
    EXPECT_NEAR(t->knob->x, kKnobOffX, kEps);
    // Position moves at 3 per second: three steps of 0.1 s reach 0.9, and the 0.04 s step would
    // reach 1.02 but stops at exactly 1.
    for (int i = 0; i < 3; i++) tglAdvance(0.1);
    EXPECT_EQ(t->moving, 1);
    EXPECT_NEAR(t->position, 0.9, kEps);
    EXPECT_NEAR(t->knob->x, kKnobOffX + 0.9 * kKnobW, kEps);
    tglAdvance(0.04);
    EXPECT_EQ(t->moving, 0);
    EXPECT_EQ(t->position, 1);
    EXPECT_NEAR(t->knob->x, kKnobOffX + kKnobW, kEps);
    // A frame longer than a swing settles it at once.
    tglSetState(t, 0);
    tglAdvance(0.5);
    EXPECT_EQ(t->moving, 0);
    EXPECT_EQ(t->position, 0);
    EXPECT_NEAR(t->knob->x, kKnobOffX, kEps);
}

TEST_F(ToggleTest, ClickSwingsOverAThirdOfASecondOfFrameTime) {
    Toggler* t = make(0);
    // Run before the click so that the time spent on setup is not part of the frame that starts
    // the swing.
    runFrames(1);
    clickKnob(t);  // switches and takes its first step in the same frame
    ASSERT_EQ(t->state, 1);
    double gathered = qnFrameTime(), last = gathered;
    // The bound on the loop makes a knob that never settles fail the test instead of hanging it.
    for (int i = 0; i < 10000 && t->moving; i++) {
        runFrames(1);
        last = qnFrameTime();
        gathered += last;
    }
    ASSERT_EQ(t->moving, 0);
    EXPECT_GE(gathered, 1.0 / 3 - kEps);
    // Without the last frame the time must fall short of a full swing: the knob settles in the
    // first frame that completes the third of a second, not later.
    EXPECT_LT(gathered - last, 1.0 / 3 + kEps);
    EXPECT_NEAR(t->knob->x, kKnobOffX + kKnobW, kEps);
    EXPECT_EQ(changes, 1);
}

TEST_F(ToggleTest, TwoQuickClicksTurnTheKnobBackFromWhereItWas) {
    Toggler* t = make(0);
    runFrames(1);
    clickKnob(t);
    ASSERT_EQ(t->state, 1);
    const double halfway = t->position;
    ASSERT_GT(halfway, 0);
    clickAt(0.56, 0.15);  // on the track, beside the knob
    EXPECT_EQ(t->state, 0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(t->knob->fillColour, kOff);
    // The way back starts from the position reached, not from 1, and takes its first step in the
    // click's own frame, stopping at 0 if that frame is long.
    EXPECT_NEAR(t->position, std::max(0.0, halfway - 3 * qnFrameTime()), kEps);
    for (int i = 0; i < 10000 && t->moving; i++) runFrames(1);
    EXPECT_EQ(t->position, 0);
    EXPECT_NEAR(t->knob->x, kKnobOffX, kEps);
    // Reaching the end of the glide is not a change: onChange ran once for each click.
    EXPECT_EQ(changes, 2);
}

TEST_F(ToggleTest, SettingTheCurrentStateDoesNothing) {
    Toggler* t = make(0);
    tglSetState(t, 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(t->moving, 0);
    tglSetState(t, 1);
    // 7 is taken as 1 before it is compared with the current state, so nothing changes and state
    // stays 1.
    tglSetState(t, 7);  // any non-zero value is on
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(t->state, 1);
}

TEST_F(ToggleTest, TexturesNamedByATogglerSurviveTheCollection) {
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
    Texture* on = qnTextureFromPixels(2, 2, pixels, true);
    Texture* off = qnTextureFromPixels(2, 2, pixels, true);
    // Nothing names this texture, so its loss shows that the collection really ran and the other
    // two survived for a reason.
    Texture* loose = qnTextureFromPixels(2, 2, pixels, true);
    Toggler* t = make(0, on, off);
    EXPECT_EQ(t->knob->texture, off);
    qnCollectTextures(nullptr);
    EXPECT_FALSE(registered(loose));
    EXPECT_TRUE(registered(on));  // named only by the Toggler
    EXPECT_TRUE(registered(off));
    tglSetState(t, 1);
    EXPECT_EQ(t->knob->texture, on);

    // The hook must go with the Togglers: afterwards nothing claims the two textures, and the next
    // collection takes both.
    tglQuit();  // the Togglers and the hook go
    qnCollectTextures(nullptr);
    EXPECT_FALSE(registered(on));
    EXPECT_FALSE(registered(off));
    tglInit();
}

TEST_F(ToggleTest, StartAndStopAreCounted) {
    // These counts are taken after SetUp, so they include the parent box and the three hooks of
    // the first tglInit. The last stop must remove one hook of each kind and the Togglers' boxes,
    // but not the parent.
    const uint64_t boxes = qnBoxes.count, gcHooks = qnGCHooks.count;
    const uint64_t preRender = qnPreRenderHooks.count, textureUsed = qnTextureUsedHooks.count;
    tglInit();
    EXPECT_EQ(qnPreRenderHooks.count, preRender);
    make(0);
    make(1);
    tglQuit();
    EXPECT_EQ(tglTogglers.count, 2u);
    tglQuit();
    EXPECT_EQ(tglTogglers.count, 0u);
    EXPECT_EQ(qnBoxes.count, boxes);
    EXPECT_EQ(qnGCHooks.count, gcHooks - 1);
    EXPECT_EQ(qnPreRenderHooks.count, preRender - 1);
    EXPECT_EQ(qnTextureUsedHooks.count, textureUsed - 1);
    // A surplus stop only prints its message; the hook count must not fall a second time.
    EXPECT_EQ(captureStdout(tglQuit), "<tglInit/tglQuit> No corresponding tglInit for an extra call to tglQuit.\n");
    EXPECT_EQ(qnGCHooks.count, gcHooks - 1);
    tglInit();  // for TearDown
    EXPECT_EQ(qnPreRenderHooks.count, preRender);
}

}  // namespace
