// The framerate display: the measuring step with controlled frame times,
// the label it keeps, and the bind that shows and hides it.
#include <SDL.h>

#include <cstdio>
#include <limits>
#include <string>

#include "engine/addons/opts/opts.h"
#include "engine/addons/opts/opts_internal.h"
#include "engine/core/gc.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "tests/engine/addons/opts_fixture.h"
#include "tests/support/engine_main.h"
#include "tests/support/input.h"

namespace {

bool registered(const Texture* t) {
    for (uint64_t i = 0; i < qnTextures.count; i++)
        if (qnTextures.items[i] == t) return true;
    return false;
}

std::string rateText() {
    char text[24];
    std::snprintf(text, sizeof text, "FPS: %u", optRoundRate(optFramerate.framerate));
    return text;
}

class FramerateTest : public OptsTest {
protected:
    void SetUp() override {
        OptsTest::SetUp();
        optInitFramerate();
        // A fresh measurement, as at the program's start.
        optFramerate.framerate = 0;
        optFramerate.windowFrames = 0;
        optFramerate.windowTime = 0;
    }
};

TEST_F(FramerateTest, TheLabel) {
    EXPECT_FALSE(optFramerate.shown);
    EXPECT_EQ(optFramerate.label, nullptr);
    optShowFramerate(true);
    const Box* label = optFramerate.label;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(textOf(label), "FPS: 0");
    EXPECT_EQ(textColourOf(label), 0xffffffffu);
    EXPECT_EQ(label->x, 0.01);
    EXPECT_EQ(label->y, 0.01);
    EXPECT_EQ(label->w, 0.12);
    EXPECT_EQ(label->h, 0.03);
    EXPECT_EQ(label->z, 0);
    EXPECT_EQ(label->fillColour, 0xff000000u);
    EXPECT_EQ(label->borderColour, 0xffffffffu);
    optShowFramerate(true);  // already shown: the same label
    EXPECT_EQ(optFramerate.label, label);
}

// The figure is the average over a window of at least a second, and the
// label changes only when a window closes.
TEST_F(FramerateTest, Measuring) {
    optShowFramerate(true);
    for (int i = 0; i < 59; i++) optMeasureFrame(1.0 / 60);
    EXPECT_EQ(textOf(optFramerate.label), "FPS: 0");  // the first second
    // 60 frames of 1/60 s may sum to a hair under one second: the window
    // closes on the 60th or the 61st, and both give 60.
    for (int i = 0; i < 2 && optFramerate.windowFrames != 0; i++) optMeasureFrame(1.0 / 60);
    EXPECT_EQ(textOf(optFramerate.label), "FPS: 60");
    EXPECT_EQ(optFramerate.windowFrames, 0u);
    EXPECT_EQ(optFramerate.windowTime, 0);

    optMeasureFrame(1.5);  // a window of one long frame: 0.67
    EXPECT_EQ(textOf(optFramerate.label), "FPS: 1");
    EXPECT_NEAR(optFramerate.framerate, 1 / 1.5, 1e-15);

    optMeasureFrame(0.25);
    optMeasureFrame(0.5);
    EXPECT_EQ(textOf(optFramerate.label), "FPS: 1");
    optMeasureFrame(0.25);  // 3 frames in exactly 1 s
    EXPECT_EQ(textOf(optFramerate.label), "FPS: 3");

    // 5 frames in 2 s: 2.5 rounds away from zero.
    for (int i = 0; i < 4; i++) optMeasureFrame(0.125);
    optMeasureFrame(1.5);
    EXPECT_EQ(textOf(optFramerate.label), "FPS: 3");
    EXPECT_EQ(optFramerate.framerate, 2.5);
}

// Measuring goes on while hidden; showing again makes a fresh label with
// the last figure. The old texts are released as soon as they change.
TEST_F(FramerateTest, HidingAndShowing) {
    optShowFramerate(true);
    Texture* first = optFramerate.label->texture;
    optMeasureFrame(1.5);
    EXPECT_FALSE(registered(first));  // "FPS: 0", shown by nothing else
    optShowFramerate(false);
    EXPECT_EQ(optFramerate.label, nullptr);
    EXPECT_FALSE(optFramerate.shown);
    for (int i = 0; i < 4; i++) optMeasureFrame(0.25);
    optShowFramerate(true);
    ASSERT_NE(optFramerate.label, nullptr);
    EXPECT_EQ(textOf(optFramerate.label), "FPS: 4");
    EXPECT_EQ(optFramerate.label->z, 0);
}

// Through real frames: P shows and hides it, and the real frame times move
// the figure.
TEST_F(FramerateTest, TheBindAndTheHook) {
    KeyBind* bind = findBind("Show/Hide Framerate");
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind->key.kind, InputKeyboard);
    EXPECT_EQ(bind->key.code, 112u);
    pressKey(SDLK_p);
    ASSERT_TRUE(optFramerate.shown);
    ASSERT_NE(optFramerate.label, nullptr);
    EXPECT_EQ(textOf(optFramerate.label), rateText());

    // The hook runs once per frame: within a generous bound a window closes.
    bool measured = false;
    for (int i = 0; i < 100000 && !measured; i++) {
        runFrames(1);
        measured = optFramerate.framerate > 0;
    }
    ASSERT_TRUE(measured);
    EXPECT_EQ(textOf(optFramerate.label), rateText());
    EXPECT_NE(textOf(optFramerate.label), "FPS: 0");

    pressKey(SDLK_p);
    EXPECT_FALSE(optFramerate.shown);
    EXPECT_EQ(optFramerate.label, nullptr);
    pressKey(SDLK_p);
    ASSERT_NE(optFramerate.label, nullptr);
    EXPECT_EQ(textOf(optFramerate.label), rateText());

    // Removed: the bind stays without its handler, the hook is gone.
    optQuitFramerate();
    EXPECT_EQ(optFramerate.label, nullptr);
    EXPECT_EQ(bind->onDown, nullptr);
    EXPECT_EQ(findBind("Show/Hide Framerate"), bind);
    const uint64_t frames = optFramerate.windowFrames;
    runFrames(3);
    EXPECT_EQ(optFramerate.windowFrames, frames);
    pressKey(SDLK_p);
    EXPECT_EQ(optFramerate.label, nullptr);
}

TEST(OptsRoundRate, HalfAwayFromZeroWithinRange) {
    const struct {
        double rate;
        uint32_t shown;
    } cases[] = {
        {0, 0},
        {0.49, 0},
        {0.5, 1},
        {2 / 3.0, 1},
        {59.5, 60},
        {60.49, 60},
        {1e12, 4294967295u},
        {std::numeric_limits<double>::infinity(), 4294967295u},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-3, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(optRoundRate(c.rate), c.shown) << c.rate;
}

}  // namespace
