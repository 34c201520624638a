// Sliders: a value between min and max set from a position along a track
// Box. The thumb either moves along the track (thumb mode) or grows from one
// end (fill-bar mode). A left click on either box grabs it; the frame step
// then follows the pointer every frame until any mouse button is released.
#pragma once
#include <cstdint>

#include "engine/base/allocator.h"
#include "engine/base/list.h"

struct Box;

struct Slider {
    Box* track = nullptr;                        // the box along which the slider runs
    Box* thumb = nullptr;                        // the moving thumb, or the growing bar in fill-bar mode
    void (*onChange)(Slider* slider) = nullptr;  // each frame of a drag and at the release
    void* userData = nullptr;                    // the caller's
    int64_t listIndex = 0;                       // kept by "Quarn: Sliders"
    double min = 0, max = 0;                     // the caller sets them; with max == min every place gives min
    double value = 0;                            // written by the two set operations
    bool vertical = false;                       // runs along y, else along x
    bool fillBar = false;                        // fill-bar mode, else thumb mode
    bool inverted = false;                       // reverses the directions
};

extern List qnSliders;               // "Quarn: Sliders"
extern Allocator qnSliderAllocator;  // "Quarn: Slider Allocator"
extern Slider* qnHeldSlider;         // the Slider being dragged, or null

// Both boxes get onLeftClick = qnGrabSlider and userData = the Slider.
Slider* qnCreateSlider(Box* track, Box* thumb, bool vertical, bool fillBar, bool inverted);
// Destroys both boxes too. Ends the drag if this Slider is held.
void qnDestroySlider(Slider* slider);
// p: window-relative coordinate along the slider's axis (y when vertical).
// Moves or resizes the thumb box and sets value, clamped to [min, max].
// No onChange. A null slider is ignored, here and below.
//   Thumb mode: min at the top / left, max at the bottom / right.
//   Fill bar: grows right (horizontal) or up from the bottom (vertical).
//   inverted reverses both.
void qnSetSliderFromPointer(Slider* slider, double p);
// Places the thumb for v through qnSetSliderFromPointer. No onChange. Exact
// inverse for horizontal sliders and vertical fill bars (not inverted); a
// vertical thumb slider that is not inverted ends at max + min - v (the
// thumb where dragging would give that value).
void qnSetSliderValue(Slider* slider, double v);
void qnGrabSlider(Box* box);
