// QuarnScroll: a long vertical list of caller-made boxes shown a fixed
// number of rows at a time inside an area box. The window of rows moves with
// an up arrow, a down arrow, a scroll bar (a vertical thumb Slider) and the
// key binds "Scroll Up" / "Scroll Down" (the mouse wheel by default), which
// act on the shown Scroll under the pointer. Nothing is clipped: rows outside
// the window are made invisible. After every change the Scroll calls the
// owner's onUpdate, which places the owner's own boxes inside the row boxes
// and copies their visibility.
//
// Usage:
//     scrInit();                              // once per user of the module
//     qnPlaceBox(area, x, y, w, h, z);        // z >= 1
//     Scroll* s = scrCreateScroll(area, 20, 0.02);
//     s->onUpdate = placeMyLabels;            // optional
//     scrAddBox(s, qnCreateBox(nullptr, nullptr));   // one per row
//     ...
//     s->shown = 0; scrApplyShown(s);         // hide it; 1 to show again
//     scrDestroyScroll(s);                    // or leave it to the last scrQuit
//     scrQuit();
//
// Main thread only.
#pragma once
#include <cstdint>

#include "engine/base/allocator.h"
#include "engine/base/list.h"

struct Box;
struct Slider;

struct Scroll {
    Box* area = nullptr;                         // the caller's; owned by the Scroll from creation on
    Box* upArrow = nullptr;                      // "tick-up.png", at area z - 1
    Box* downArrow = nullptr;                    // "tick-down.png", at area z - 1
    Slider* bar = nullptr;                       // vertical thumb Slider: track at area z, thumb at z - 1
    void (*onUpdate)(Scroll* scroll) = nullptr;  // null at creation; set by the owner
    // The rows, in order; owned.
    List boxes = qnListMake("scrCreateScroll: out->boxes", NoIndexField, true, 16, true);
    int64_t listIndex = 0;  // kept by "QuarnScroll: Scrolls"
    int64_t slot = 0;       // kept by "QuarnScroll: Scroll Allocator"
    uint64_t rows = 1;      // rows shown at once (at least 1)
    uint64_t first = 0;     // index in boxes of the first row shown
    double barWidth = 0;    // width of the arrows and the bar; arrows are 2x as tall
    uint8_t shown = 1;      // 1 at creation; write it, then call scrApplyShown
    // Set at creation (1): while all rows fit (count <= rows) the arrows and
    // the bar are hidden and the rows take the full area width. An owner
    // that wants the bar always shown clears it right after scrCreateScroll,
    // before adding boxes.
    uint8_t autoHideBar = 1;
};

extern List scrScrolls;               // "QuarnScroll: Scrolls"
extern Allocator scrScrollAllocator;  // "QuarnScroll: Scroll Allocator"

// Counted start and stop: the first scrInit creates the binds "Scroll Up"
// (wheel up) and "Scroll Down" (wheel down) and a GC hook; the scrQuit that
// brings the count back to 0 destroys every remaining Scroll. An extra
// scrQuit prints a diagnostic and changes nothing.
void scrInit();
void scrQuit();

// The area must already be placed: the Scroll reads its rectangle and z
// when it lays things out, and does not follow moves of the area (its own
// arrows and bar stay where they were made). Sets the area's fillColour to
// opaque white and borderColour to 0xff7f7f7f; the owner may change them.
Scroll* scrCreateScroll(Box* area, uint64_t rows, double barWidth);
// Destroys the rows, the arrows, the bar and the area. onUpdate is not
// called. The owner must not destroy the area or any row box again.
void scrDestroyScroll(Scroll* scroll);
// Appends a box (made with qnCreateBox) as the last row; the Scroll takes
// it over and overwrites its rectangle, z and visible flag. The window of
// rows does not move.
void scrAddBox(Scroll* scroll, Box* box);
// Removes a row and destroys its box. When scrolled to the end, the window
// moves back so that the last row stays at the bottom.
void scrRemoveBox(Scroll* scroll, Box* box);
// Applies the shown flag to the area, the rows, the arrows and the bar, then
// calls onUpdate. Positions are not touched.
void scrApplyShown(Scroll* scroll);
