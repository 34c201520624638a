// Scroll lists: layout, the four ways of moving, showing and hiding, and the
// module's counted start and stop; clicks, drags and the wheel go through
// the real event queue and frame step.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/addons/scroll/scroll.h"
#include "engine/core/gc.h"
#include "engine/core/keybind.h"
#include "engine/ui/box.h"
#include "engine/ui/slider.h"
#include "tests/support/capture.h"
#include "tests/support/engine_main.h"
#include "tests/support/input.h"

namespace {

// Drives Scroll lists as a user would and checks what the engine then shows. make builds a Scroll
// over an area box and fills it with empty row boxes; click, wheel and movePointer supply input,
// and runFrames lets the engine act on what was queued. expectWindow and expectThumbAt then
// compare rows and thumb with positions worked out from first, the index of the top row shown. The
// onUpdate callback counts into the shared updates, which SetUp resets. Each test needs its
// scrInit matched by the scrQuit in TearDown.
const double kEps = 1e-9;
// The area every test uses: rows are 0.04 tall; the bar lies at x 0.48 to
// 0.5, the arrows 0.04 tall at its ends, the track from y 0.14 to 0.86.
const double kAreaX = 0.1, kAreaY = 0.1, kAreaW = 0.4, kAreaH = 0.8, kBar = 0.02;
const double kTrackY = 0.14, kTrackH = 0.72, kRowH = 0.04;
// Centres of the two arrows: x is halfway across the bar (0.48 to 0.5), y is halfway down 0.1 to
// 0.14 and 0.86 to 0.9.
const double kUpArrow[2] = {0.49, 0.12}, kDownArrow[2] = {0.49, 0.88};

int updates;
void countUpdate(Scroll*) { updates++; }

class ScrollTest : public testing::Test {
protected:
    void SetUp() override {
        setWindowSize(1280, 720);
        scrInit();
        updates = 0;
    }
    // scrQuit goes first, while the boxes its Scrolls refer to still exist. An ASSERT that ends a
    // drag test before its release would leave a slider held, so it is let go before the next
    // frame runs.
    void TearDown() override {
        scrQuit();
        destroyAllBoxes();
        qnHeldSlider = nullptr;
        runFrames(1);
    }
    static Scroll* make(uint64_t rows, int boxes, bool autoHide = true, double x = kAreaX, double y = kAreaY,
                        double w = kAreaW, double h = kAreaH, uint8_t z = 10) {
        Box* area = qnCreateBox(nullptr, nullptr);
        qnPlaceBox(area, x, y, w, h, z);
        Scroll* s = scrCreateScroll(area, rows, kBar);
        // Set before any row is added, so that the updates made by scrAddBox already follow it.
        // The Scroll itself was created with auto-hide on.
        s->autoHideBar = autoHide;
        for (int i = 0; i < boxes; i++) scrAddBox(s, qnCreateBox(nullptr, nullptr));
        // Hooked up last, so the rows added above are not counted and updates is still 0 when a
        // test gets its first Scroll.
        s->onUpdate = countUpdate;
        return s;
    }
    static Box* rowBox(Scroll* s, uint64_t i) { return qnListAt<Box>(&s->boxes, i); }
    // The arrows, track and thumb must appear and vanish together; the upper arrow's state is
    // returned once the other three are found to agree with it.
    static bool controlsVisible(Scroll* s) {
        const bool v = s->upArrow->visible;
        EXPECT_EQ(s->downArrow->visible, v);
        EXPECT_EQ(s->bar->track->visible, v);
        EXPECT_EQ(s->bar->thumb->visible, v);
        return v;
    }
    // Rows first..first+rows-1 shown from the area's top, the rest hidden.
    static void expectWindow(Scroll* s, uint64_t first) {
        EXPECT_EQ(s->first, first);
        for (uint64_t i = 0; i < s->boxes.count; i++) {
            const bool in = i >= first && i < first + s->rows;
            // With shown at 0 even the rows inside the window must be hidden, yet their y is still
            // checked below: hiding must not disturb the layout.
            EXPECT_EQ(rowBox(s, i)->visible, in && s->shown) << "row " << i;
            if (in) {
                EXPECT_NEAR(rowBox(s, i)->y, kAreaY + (i - first) * kRowH, kEps) << "row " << i;
            }
        }
    }
    // Where the thumb's top belongs for the first row shown.
    static void expectThumbAt(Scroll* s) {
        const uint64_t n = s->boxes.count - s->rows;
        const Box* thumb = s->bar->thumb;
        EXPECT_NEAR(thumb->y, kTrackY + static_cast<double>(s->first) / n * (kTrackH - thumb->h), kEps);
        // The bar runs from 0 to n + 0.99 and its whole part is the first row. Spreading the 0.99
        // evenly over the rows makes value / max equal first / n, so the thumb touches the track's
        // end exactly at the last row. With n = 2 and first = 1 the value is 1.495.
        EXPECT_NEAR(s->bar->value, s->first + 0.99 * s->first / n, kEps);
    }
    // A negative count scrolls towards the end of the list, a positive one towards the top.
    static void wheel(int notches) {
        pushWheel(notches);
        runFrames(1);
    }
    // Press and release are queued together and handled in one frame.
    static void click(const double at[2]) {
        pushPress(SDL_BUTTON_LEFT, at[0], at[1]);
        pushRelease(SDL_BUTTON_LEFT, at[0], at[1]);
        runFrames(1);
    }
};

TEST_F(ScrollTest, CreationLaysOutArrowsAndBarBesideTheArea) {
    Scroll* s = make(20, 0);
    EXPECT_EQ(s->area->fillColour, 0xffffffffu);
    EXPECT_EQ(s->area->borderColour, 0xff7f7f7fu);
    EXPECT_EQ(s->shown, 1);
    EXPECT_EQ(s->autoHideBar, 1);
    const Box* up = s->upArrow;
    EXPECT_NEAR(up->x, 0.48, kEps);
    EXPECT_NEAR(up->y, 0.1, kEps);
    EXPECT_NEAR(up->h, 0.04, kEps);
    // A lower z is nearer the front: the arrows and thumb lie one step before the area, whose z is
    // 10, while the track shares the area's z.
    EXPECT_EQ(up->z, 9);
    EXPECT_NEAR(s->downArrow->y, 0.86, kEps);
    EXPECT_NEAR(s->bar->track->y, kTrackY, kEps);
    EXPECT_NEAR(s->bar->track->h, kTrackH, kEps);
    EXPECT_EQ(s->bar->track->z, 10);
    EXPECT_EQ(s->bar->thumb->z, 9);
    EXPECT_TRUE(s->bar->vertical);
    EXPECT_FALSE(s->bar->fillBar);
    EXPECT_FALSE(s->bar->inverted);
    EXPECT_EQ(s->bar->userData, s);
}

TEST_F(ScrollTest, EmptyScrollShowsAFullThumbUnlessTheBarHides) {
    Scroll* s = make(20, 0);
    EXPECT_EQ(s->boxes.count, 0u);
    EXPECT_FALSE(controlsVisible(s));  // autoHideBar is set at creation
    EXPECT_TRUE(s->area->visible);
    s->autoHideBar = 0;
    // Changing autoHideBar alone shows nothing; this call applies it and runs onUpdate once, which
    // is the single update counted below.
    scrApplyShown(s);
    EXPECT_TRUE(controlsVisible(s));
    EXPECT_EQ(s->bar->thumb->h, s->bar->track->h);
    EXPECT_EQ(s->bar->thumb->y, s->bar->track->y);
    EXPECT_EQ(updates, 1);
}

class ScrollOverflow : public ScrollTest, public testing::WithParamInterface<bool> {};

// Twenty rows of 0.04 fill the 0.8 tall area exactly, so 20 is the last count without overflow.
// Rows are then 0.4 wide if the bar hides and 0.38 if it stays; after one more row both cases must
// look the same.
TEST_P(ScrollOverflow, TwentyRowsFitAndTheTwentyFirstOverflows) {
    const bool autoHide = GetParam();
    Scroll* s = make(20, 20, autoHide);
    expectWindow(s, 0);
    EXPECT_EQ(controlsVisible(s), !autoHide);
    for (uint64_t i = 0; i < 20; i++) {
        EXPECT_NEAR(rowBox(s, i)->x, kAreaX, kEps);
        EXPECT_NEAR(rowBox(s, i)->w, autoHide ? kAreaW : kAreaW - kBar, kEps);
        EXPECT_NEAR(rowBox(s, i)->h, kRowH, kEps);
        EXPECT_EQ(rowBox(s, i)->z, 9);
    }
    scrAddBox(s, qnCreateBox(nullptr, nullptr));
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(controlsVisible(s));
    // The thumb takes the share of the track that the visible rows take of the list: 0.72 * 20 /
    // 21, about 0.686. One row doesn't fit, so max is 1 + 0.99.
    EXPECT_NEAR(s->bar->thumb->h, kTrackH * 20 / 21, kEps);
    EXPECT_NEAR(s->bar->max, 1.99, kEps);
    expectWindow(s, 0);
    expectThumbAt(s);
    // Every row, the first 20 too, makes room for the bar.
    for (uint64_t i = 0; i < 21; i++) EXPECT_NEAR(rowBox(s, i)->w, kAreaW - kBar, kEps) << "row " << i;
}

INSTANTIATE_TEST_SUITE_P(AutoHideBar, ScrollOverflow, testing::Bool());

TEST_F(ScrollTest, RemovingRowsWhileScrolledToTheEndKeepsTheLastRowAtTheBottom) {
    Scroll* s = make(20, 25);
    // With 25 rows only 5 don't fit, so the sixth click finds the list at its end and must not
    // call onUpdate.
    for (int i = 0; i < 6; i++) click(kDownArrow);
    expectWindow(s, 5);
    EXPECT_EQ(updates, 5);

    // 24 rows leave 4 that don't fit, so first must drop from 5 to 4 or an empty slot would open
    // at the bottom. Row 23 then sits in the last slot, at 0.1 + 19 * 0.04 = 0.86.
    scrRemoveBox(s, rowBox(s, 0));
    expectWindow(s, 4);
    expectThumbAt(s);
    EXPECT_NEAR(rowBox(s, 23)->y, kAreaY + 19 * kRowH, kEps);
    EXPECT_NEAR(s->bar->thumb->y + s->bar->thumb->h, kTrackY + kTrackH, kEps);
    EXPECT_NEAR(s->bar->max, 4.99, kEps);
    // Row 0 is looked up afresh each time because the rows behind it move up. 21 rows remain, and
    // first follows down to 1.
    for (int i = 0; i < 3; i++) scrRemoveBox(s, rowBox(s, 0));
    expectWindow(s, 1);
    EXPECT_NEAR(s->bar->thumb->h, kTrackH * 20 / 21, kEps);

    // Down to exactly 20: back to the top, the bar hides, the rows widen.
    scrRemoveBox(s, rowBox(s, 0));
    expectWindow(s, 0);
    EXPECT_FALSE(controlsVisible(s));
    EXPECT_EQ(s->bar->thumb->h, s->bar->track->h);
    EXPECT_EQ(s->bar->max, 0);
    for (uint64_t i = 0; i < 20; i++) EXPECT_NEAR(rowBox(s, i)->w, kAreaW, kEps);
}

TEST_F(ScrollTest, RemovingABoxThatIsNotARowReportsItAndChangesNoWidths) {
    Scroll* s = make(20, 20);
    Box* stranger = qnCreateBox(nullptr, nullptr);
    const uint64_t boxes = qnBoxes.count;
    // The list only reports the unknown box; scrRemoveBox still destroys it and still runs one
    // update, so a caller must not use the box afterwards.
    const std::string out = captureStdout([&] { scrRemoveBox(s, stranger); });
    EXPECT_EQ(out, "<List \"scrCreateScroll: out->boxes\"> Attempt to remove item that was not in the list.\n");
    EXPECT_EQ(qnBoxes.count, boxes - 1);  // destroyed all the same
    EXPECT_EQ(s->boxes.count, 20u);
    for (uint64_t i = 0; i < 20; i++) EXPECT_NEAR(rowBox(s, i)->w, kAreaW, kEps);
    EXPECT_EQ(updates, 1);
}

TEST_F(ScrollTest, ArrowsMoveOneRowAndDoNothingAtTheEnds) {
    Scroll* s = make(20, 22);
    click(kUpArrow);
    expectWindow(s, 0);
    EXPECT_EQ(updates, 0);

    click(kDownArrow);
    expectWindow(s, 1);
    expectThumbAt(s);
    EXPECT_NEAR(s->bar->value, 1.495, kEps);
    click(kDownArrow);
    expectWindow(s, 2);
    expectThumbAt(s);
    EXPECT_EQ(updates, 2);
    click(kDownArrow);
    expectWindow(s, 2);
    EXPECT_EQ(updates, 2);

    click(kUpArrow);
    expectWindow(s, 1);
    EXPECT_EQ(updates, 3);
}

TEST_F(ScrollTest, DraggingTheThumbReachesBothEndsAndSnapsToRows) {
    Scroll* s = make(20, 30);  // N = 10; the thumb is 0.48 tall
    ASSERT_TRUE(movePointer(0.49, 0.3));
    // The thumb covers y 0.14 to 0.62 at the start, so the press at 0.3 lands on it and the slider
    // becomes held.
    pushPress(SDL_BUTTON_LEFT, 0.49, 0.3);
    runFrames(1);
    ASSERT_EQ(qnHeldSlider, s->bar);

    // Far below the track, which ends at 0.86: the value must stop at the maximum, not run past
    // the last row.
    ASSERT_TRUE(movePointer(0.49, 0.99));
    expectWindow(s, 10);
    expectThumbAt(s);
    EXPECT_NEAR(s->bar->thumb->y + s->bar->thumb->h, kTrackY + kTrackH, kEps);

    ASSERT_TRUE(movePointer(0.49, 0.01));
    expectWindow(s, 0);
    EXPECT_NEAR(s->bar->thumb->y, kTrackY, kEps);

    // The middle of the track: value 5.495, so row 5, and the thumb sits on
    // row 5's place, not under the pointer.
    ASSERT_TRUE(movePointer(0.49, 0.5));
    expectWindow(s, 5);
    expectThumbAt(s);
    EXPECT_NEAR(s->bar->thumb->y, kTrackY + 0.5 * (kTrackH - 0.48), kEps);

    pushRelease(SDL_BUTTON_LEFT, 0.49, 0.5);
    runFrames(1);
    EXPECT_EQ(qnHeldSlider, nullptr);
    // After the release the pointer may move along the bar without scrolling, so the list stays on
    // row 5.
    ASSERT_TRUE(movePointer(0.49, 0.9));
    expectWindow(s, 5);
}

TEST_F(ScrollTest, DraggingABarThatDoesNotOverflowMovesNothing) {
    // Auto-hide is off so that there is a visible thumb to grab, although 3 rows leave 17 slots
    // free.
    Scroll* s = make(20, 3, false);
    ASSERT_TRUE(movePointer(0.49, 0.3));
    pushPress(SDL_BUTTON_LEFT, 0.49, 0.3);
    runFrames(1);
    ASSERT_TRUE(movePointer(0.49, 0.7));
    expectWindow(s, 0);
    EXPECT_NEAR(s->bar->thumb->y, kTrackY, kEps);
    EXPECT_EQ(updates, 0);
    pushRelease(SDL_BUTTON_LEFT, 0.49, 0.7);
    runFrames(1);
}

TEST_F(ScrollTest, WheelMovesOnlyTheFrontmostShownScrollUnderThePointer) {
    Scroll* front = make(20, 30);                               // x 0.1 to 0.5, z 10
    Scroll* back = make(20, 30, true, 0.3, 0.2, 0.4, 0.6, 20);  // x 0.3 to 0.7, z 20

    ASSERT_TRUE(movePointer(0.4, 0.5));  // over both
    wheel(-1);
    EXPECT_EQ(front->first, 1u);
    EXPECT_EQ(back->first, 0u);
    wheel(-3);
    EXPECT_EQ(front->first, 4u);
    wheel(1);
    EXPECT_EQ(front->first, 3u);

    ASSERT_TRUE(movePointer(0.6, 0.5));  // over the back one only
    wheel(-1);
    EXPECT_EQ(front->first, 3u);
    EXPECT_EQ(back->first, 1u);

    ASSERT_TRUE(movePointer(0.9, 0.95));  // over none
    wheel(-1);
    EXPECT_EQ(front->first, 3u);
    EXPECT_EQ(back->first, 1u);

    // A hidden Scroll ignores the wheel and no longer hides the one behind.
    front->shown = 0;
    scrApplyShown(front);
    ASSERT_TRUE(movePointer(0.2, 0.5));
    wheel(-1);
    EXPECT_EQ(front->first, 3u);
    ASSERT_TRUE(movePointer(0.4, 0.5));
    wheel(-1);
    EXPECT_EQ(front->first, 3u);
    EXPECT_EQ(back->first, 2u);

    // Between equal z the later one in the registry wins.
    front->shown = 1;
    scrApplyShown(front);
    // Both areas now have z 20. The back Scroll was created later and so wins, going from row 2 to
    // row 1.
    front->area->z = back->area->z;
    wheel(1);
    EXPECT_EQ(front->first, 3u);
    EXPECT_EQ(back->first, 1u);
}

TEST_F(ScrollTest, ApplyShownOnAListThatDoesNotOverflow) {
    Scroll* s = make(20, 5);
    s->shown = 0;
    scrApplyShown(s);
    EXPECT_FALSE(s->area->visible);
    expectWindow(s, 0);  // all hidden
    EXPECT_FALSE(controlsVisible(s));
    s->shown = 1;
    scrApplyShown(s);
    EXPECT_TRUE(s->area->visible);
    expectWindow(s, 0);
    EXPECT_FALSE(controlsVisible(s));
    // One update for each scrApplyShown call; checked here because the Scroll made next counts
    // into the same variable.
    EXPECT_EQ(updates, 2);

    // With the bar kept, showing agrees with the update: the bar stays.
    Scroll* kept = make(20, 5, false, 0.6, 0.1, 0.3, 0.8);
    EXPECT_TRUE(controlsVisible(kept));
    scrApplyShown(kept);
    EXPECT_TRUE(controlsVisible(kept));
    kept->shown = 0;
    scrApplyShown(kept);
    EXPECT_FALSE(controlsVisible(kept));
    EXPECT_FALSE(rowBox(kept, 0)->visible);
}

TEST_F(ScrollTest, ApplyShownKeepsRowsOutsideTheWindowHidden) {
    Scroll* s = make(20, 25);
    click(kDownArrow);
    const double y = rowBox(s, 5)->y;
    s->shown = 0;
    scrApplyShown(s);
    EXPECT_FALSE(controlsVisible(s));
    expectWindow(s, 1);
    s->shown = 1;
    scrApplyShown(s);
    EXPECT_TRUE(controlsVisible(s));
    expectWindow(s, 1);
    // Row 5 is in slot 4 of the window that starts at row 1. Compared exactly: a hide and show
    // must give back the same y, with no drift.
    EXPECT_EQ(rowBox(s, 5)->y, y);
}

TEST_F(ScrollTest, DestroyingAScrollDestroysItsBoxesAndTheArea) {
    const uint64_t boxes = qnBoxes.count;
    Scroll* s = make(20, 25);
    ASSERT_EQ(scrScrolls.count, 1u);
    scrDestroyScroll(s);
    EXPECT_EQ(qnBoxes.count, boxes);
    EXPECT_EQ(scrScrolls.count, 0u);
    // Destroying the 25 rows must not report updates of a Scroll that is on its way out.
    EXPECT_EQ(updates, 0);
}

TEST_F(ScrollTest, StartAndStopAreCounted) {
    // Taken after the scrInit in SetUp, so hooks already includes the module's own; that is why
    // the last stop leaves one fewer.
    const uint64_t hooks = qnGCHooks.count, boxes = qnBoxes.count;
    scrInit();  // a second user
    EXPECT_EQ(qnGCHooks.count, hooks);
    make(4, 6);
    scrQuit();
    EXPECT_EQ(scrScrolls.count, 1u);
    scrQuit();  // the last stop destroys what is left
    EXPECT_EQ(scrScrolls.count, 0u);
    EXPECT_EQ(qnBoxes.count, boxes);
    EXPECT_EQ(qnGCHooks.count, hooks - 1);
    EXPECT_EQ(captureStdout(scrQuit), "<scrInit/scrQuit> No corresponding scrInit for an extra call to scrQuit.\n");
    EXPECT_EQ(qnGCHooks.count, hooks - 1);

    // Without this start the scrQuit in TearDown would be one too many. The empty InputKey passed
    // to qnBind must not replace the key of a bind that already exists.
    scrInit();  // for TearDown; the binds were kept, on the wheel
    EXPECT_EQ(qnGCHooks.count, hooks);
    EXPECT_EQ(qnInputKeyWord(qnBind("Scroll Up", InputKey{})->key), 0x300000001u);
    EXPECT_EQ(qnInputKeyWord(qnBind("Scroll Down", InputKey{})->key), 0x300000000u);
}

}  // namespace
