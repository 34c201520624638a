#include "engine/addons/scroll/scroll.h"

#include "engine/base/counted_start.h"
#include "engine/core/app.h"
#include "engine/core/gc.h"
#include "engine/core/keybind.h"
#include "engine/ui/box.h"
#include "engine/ui/pointer.h"
#include "engine/ui/slider.h"
#include "engine/ui/texture.h"

List scrScrolls = qnListMake("QuarnScroll: Scrolls", QN_INDEX_FIELD(Scroll, listIndex), false, 4, true);
Allocator scrScrollAllocator =
    qnAllocatorMake("QuarnScroll: Scroll Allocator", sizeof(Scroll), QN_INDEX_FIELD(Scroll, slot), 8, false);

static CountedStart started{"scrInit", "scrQuit"};
static GCHook* compactHook;  // compacts the Scroll Allocator while started

static uint64_t rowCount(const Scroll* s) { return s->boxes.count; }
static bool overflows(const Scroll* s) { return rowCount(s) > s->rows; }
static Box* row(const Scroll* s, uint64_t i) { return qnListAt<Box>(&s->boxes, i); }
static uint8_t inFront(const Box* area) { return static_cast<uint8_t>(area->z - 1); }

static void setControlsVisible(Scroll* s, bool visible) {
    s->upArrow->visible = visible;
    s->downArrow->visible = visible;
    s->bar->track->visible = visible;
    s->bar->thumb->visible = visible;
}

// The thumb's share of the track is the share of rows shown; the bar's range
// gives one step of value per row, the last step 0.99 long.
static void sizeBarForOverflow(Scroll* s) {
    s->bar->thumb->h = s->bar->track->h / ((1.0 / s->rows) * rowCount(s));
    s->bar->max = (rowCount(s) - s->rows) + 0.99;
}

static void widenRows(Scroll* s, double by) {
    for (uint64_t i = 0; i < rowCount(s); i++) row(s, i)->w += by;
}

// Every change ends here: lay the window of rows out from the area's top,
// show or hide the controls and put the thumb on the first row's position.
static void scrUpdate(Scroll* s) {
    const Box* a = s->area;
    const double rowHeight = a->h / s->rows;
    double nextY = a->y;
    for (uint64_t i = 0; i < rowCount(s); i++) {
        Box* b = row(s, i);
        if (i >= s->first && i < s->first + s->rows) {
            b->visible = s->shown;
            b->y = nextY;
            nextY += rowHeight;
        } else {
            b->visible = false;
        }
    }
    if (overflows(s)) {
        setControlsVisible(s, s->shown);
        // The bar is a vertical thumb Slider, for which setting a value
        // places the thumb where dragging would give max + min - value:
        // hand it the mirror of the value the thumb should show.
        const double n = static_cast<double>(rowCount(s) - s->rows);
        const double m = n + 0.99;
        qnSetSliderValue(s->bar, m - (s->first / n * 0.99 + s->first));
    } else {
        setControlsVisible(s, s->shown && !s->autoHideBar);
        s->bar->thumb->y = s->bar->track->y;
    }
    if (s->onUpdate) s->onUpdate(s);
}

static void scrollUp(Scroll* s) {
    if (s->first == 0) return;
    s->first--;
    scrUpdate(s);
}

static void scrollDown(Scroll* s) {
    if (s->first + s->rows >= rowCount(s)) return;
    s->first++;
    scrUpdate(s);
}

static void upArrowClicked(Box* box) { scrollUp(static_cast<Scroll*>(box->userData)); }
static void downArrowClicked(Box* box) { scrollDown(static_cast<Scroll*>(box->userData)); }

// Dragging the bar: the integer part of its value is the first row. The
// update puts the thumb back on that row's position, so it moves in steps.
static void barChanged(Slider* bar) {
    Scroll* s = static_cast<Scroll*>(bar->userData);
    if (!overflows(s)) return;
    const uint64_t last = rowCount(s) - s->rows;
    uint64_t first = bar->value > 0 ? static_cast<uint64_t>(bar->value) : 0;
    if (first > last) first = last;
    s->first = first;
    scrUpdate(s);
}

// The shown Scroll whose area holds the pointer, frontmost (lowest z)
// first; between equal z the later one in the registry.
static Scroll* scrollUnderPointer() {
    double px = 0, py = 0;
    qnPointer(&px, &py);
    Scroll* best = nullptr;
    for (uint64_t i = 0; i < scrScrolls.count; i++) {
        Scroll* s = qnListAt<Scroll>(&scrScrolls, i);
        if (!s->shown || !qnPointInBox(s->area, px, py)) continue;
        if (!best || s->area->z <= best->area->z) best = s;
    }
    return best;
}

static void wheelUp(KeyBind*) {
    if (Scroll* s = scrollUnderPointer()) scrollUp(s);
}

static void wheelDown(KeyBind*) {
    if (Scroll* s = scrollUnderPointer()) scrollDown(s);
}

// Arrows at the area's right edge, top and bottom, the bar's track between
// them, the thumb on the track, the rows (if any) at the area's left.
static void layOut(Scroll* s) {
    const Box* a = s->area;
    const double b = s->barWidth;
    const uint8_t z = a->z;
    const double barX = a->x + a->w - b;
    qnPlaceBox(s->upArrow, barX, a->y, b, 2 * b, inFront(a));
    qnPlaceBox(s->downArrow, barX, a->y + a->h - 2 * b, b, 2 * b, inFront(a));
    Box* track = s->bar->track;
    qnPlaceBox(track, barX, a->y + 2 * b, b, a->h - 4 * b, z);
    qnPlaceBox(s->bar->thumb, barX, track->y, b, track->h, inFront(a));
    if (overflows(s)) sizeBarForOverflow(s);
    const double rowWidth = !overflows(s) && s->autoHideBar ? a->w : a->w - b;
    for (uint64_t i = 0; i < rowCount(s); i++) qnPlaceBox(row(s, i), a->x, 0, rowWidth, a->h / s->rows, inFront(a));
}

static Box* makeArrow(Scroll* s, const char* image, void (*onClick)(Box*)) {
    Box* arrow = qnCreateBox(qnLoadImage(image), nullptr);
    arrow->onLeftClick = onClick;
    arrow->userData = s;
    arrow->fillColour = 0xff4f4f4fu;
    arrow->hoverFillColour = 0xff575757u;
    arrow->hoverable = true;
    return arrow;
}

Scroll* scrCreateScroll(Box* area, uint64_t rows, double barWidth) {
    Scroll* s = qnAllocatorNew<Scroll>(&scrScrollAllocator);
    qnListAdd(&scrScrolls, s);
    s->area = area;
    s->rows = rows ? rows : 1;
    s->barWidth = barWidth;

    area->fillColour = 0xffffffffu;
    area->borderColour = 0xff7f7f7fu;

    Box* thumb = qnCreateBox(nullptr, nullptr);
    thumb->hoverable = true;
    thumb->fillColour = 0xff3f3f3fu;
    thumb->hoverFillColour = 0xff2f2f2fu;
    thumb->keepAspect = area->keepAspect;
    Box* track = qnCreateBox(nullptr, nullptr);
    track->fillColour = 0xff7f7f7fu;
    track->keepAspect = area->keepAspect;
    s->bar = qnCreateSlider(track, thumb, true, false, false);
    s->bar->onChange = barChanged;
    s->bar->userData = s;
    s->bar->min = 0;
    s->bar->max = 0.99;

    s->upArrow = makeArrow(s, "tick-up.png", upArrowClicked);
    s->downArrow = makeArrow(s, "tick-down.png", downArrowClicked);

    layOut(s);
    scrUpdate(s);
    return s;
}

static void destroyBoxItem(void* box) { qnDestroyBox(static_cast<Box*>(box)); }

void scrDestroyScroll(Scroll* s) {
    qnListClear(&s->boxes, destroyBoxItem, true);
    qnDestroySlider(s->bar);
    qnDestroyBox(s->area);
    qnDestroyBox(s->upArrow);
    qnDestroyBox(s->downArrow);
    qnListRemove(&scrScrolls, s);
    qnAllocatorFree(&scrScrollAllocator, s);
}

void scrAddBox(Scroll* s, Box* box) {
    const Box* a = s->area;
    // The list is about to overflow: the rows make room for the bar.
    if (s->autoHideBar && rowCount(s) == s->rows && rowCount(s) > 0) widenRows(s, -s->barWidth);
    qnListAdd(&s->boxes, box);
    qnPlaceBox(box, a->x, 0, a->w, a->h / s->rows, inFront(a));
    if (overflows(s)) {
        sizeBarForOverflow(s);
        box->w -= s->barWidth;
    } else if (!s->autoHideBar) {
        box->w -= s->barWidth;
    }
    scrUpdate(s);
}

void scrRemoveBox(Scroll* s, Box* box) {
    const uint64_t before = rowCount(s);
    qnListRemove(&s->boxes, box);
    qnDestroyBox(box);
    const bool removed = rowCount(s) < before;
    if (overflows(s)) {
        sizeBarForOverflow(s);
        if (s->first + s->rows > rowCount(s)) s->first = rowCount(s) - s->rows;
    } else {
        s->bar->thumb->h = s->bar->track->h;
        s->bar->max = 0;
        s->first = 0;
        // The list has just stopped overflowing: the rows take the bar's
        // room back. Only when a row really went: a box that was not a row
        // changes no widths.
        if (removed && s->autoHideBar && rowCount(s) == s->rows && rowCount(s) > 0) widenRows(s, s->barWidth);
    }
    scrUpdate(s);
}

void scrApplyShown(Scroll* s) {
    s->area->visible = s->shown;
    // The same rule as the update, so that the controls do not depend on
    // which of the two ran last.
    setControlsVisible(s, s->shown && (overflows(s) || !s->autoHideBar));
    for (uint64_t i = 0; i < rowCount(s); i++) row(s, i)->visible = s->shown && i >= s->first && i < s->first + s->rows;
    if (s->onUpdate) s->onUpdate(s);
}

void scrInit() {
    if (!qnCountedStart(&started)) return;
    qnBind("Scroll Up", qnWheelInput(true))->onDown = wheelUp;
    qnBind("Scroll Down", qnWheelInput(false))->onDown = wheelDown;
    compactHook = qnAddGCHook(qnAllocatorCompactHook, &scrScrollAllocator);
}

static void destroyScrollItem(void* scroll) { scrDestroyScroll(static_cast<Scroll*>(scroll)); }

void scrQuit() {
    if (!qnCountedStop(&started)) return;
    qnListDestroyAll(&scrScrolls, destroyScrollItem);
    qnAllocatorRelease(&scrScrollAllocator);
    qnRemoveGCHook(compactHook);
    compactHook = nullptr;
}
