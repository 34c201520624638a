#include "engine/ui/slider.h"

#include <initializer_list>

#include "engine/ui/box.h"

List qnSliders = qnListMake("Quarn: Sliders", QN_INDEX_FIELD(Slider, listIndex), false, 8, true);
Allocator qnSliderAllocator = qnAllocatorMake("Quarn: Slider Allocator", sizeof(Slider), NoIndexField, 16, false);
Slider* qnHeldSlider;

Slider* qnCreateSlider(Box* track, Box* thumb, bool vertical, bool fillBar, bool inverted) {
    Slider* s = qnAllocatorNew<Slider>(&qnSliderAllocator);
    s->track = track;
    s->thumb = thumb;
    s->vertical = vertical;
    s->fillBar = fillBar;
    for (Box* b : {track, thumb}) {
        b->onLeftClick = qnGrabSlider;
        b->userData = s;
    }
    qnListAdd(&qnSliders, s);
    s->inverted = inverted;
    return s;
}

void qnDestroySlider(Slider* slider) {
    // The frame step would otherwise go on dragging a freed Slider.
    if (qnHeldSlider == slider) qnHeldSlider = nullptr;
    qnDestroyBox(slider->track);
    qnDestroyBox(slider->thumb);
    qnListRemove(&qnSliders, slider);
    qnAllocatorFree(&qnSliderAllocator, slider);
}

// Position and size along the slider's axis.
static double& axisPos(Slider* s, Box* b) { return s->vertical ? b->y : b->x; }
static double& axisSize(Slider* s, Box* b) { return s->vertical ? b->h : b->w; }

void qnSetSliderFromPointer(Slider* s, double p) {
    if (!s) return;
    double& thumbPos = axisPos(s, s->thumb);
    double& thumbSize = axisSize(s, s->thumb);
    const double tPos = axisPos(s, s->track), tSize = axisSize(s, s->track);
    const double end = tPos + tSize;
    // A vertical bar that is not inverted, and a horizontal one that is,
    // hang from the track's far end.
    const bool farEnd = s->vertical != s->inverted;
    if (s->fillBar) {
        thumbSize = p - thumbPos;
        if (farEnd) thumbSize = tSize - ((thumbPos - tPos) + thumbSize);
        if (thumbSize > tSize) {
            thumbSize = tSize;
            s->value = s->max;
        } else if (thumbSize < 0) {
            thumbSize = 0;
            s->value = s->min;
        } else {
            // A track of no length holds only the low end (no 0 / 0).
            s->value = tSize > 0 ? s->min + (thumbSize / tSize) * (s->max - s->min) : s->min;
        }
        if (farEnd) thumbPos = end - thumbSize;
    } else {
        thumbPos = p;
        const double half = thumbSize / 2, high = end - half, low = tPos + half;
        if (thumbPos > high) {
            thumbPos = high;
            s->value = s->max;
        } else if (thumbPos < low) {
            thumbPos = low;
            s->value = s->min;
        } else {
            // A thumb as long as the track has no room to move: low end.
            const double room = tSize - thumbSize;
            s->value = room > 0 ? s->min + ((thumbPos - low) / room) * (s->max - s->min) : s->min;
        }
        thumbPos = thumbPos - thumbSize / 2;
    }
    if (s->inverted) s->value = s->max - s->value + s->min;
}

void qnSetSliderValue(Slider* s, double v) {
    if (!s) return;
    // With no range every value is the low end (no division by zero).
    double t = s->max != s->min ? (v - s->min) / (s->max - s->min) : 0.0;
    if (s->vertical != s->inverted) t = 1 - t;
    const double tPos = axisPos(s, s->track), tSize = axisSize(s, s->track);
    const double thumbSize = axisSize(s, s->thumb);
    const double p = s->fillBar ? tPos + tSize * t : (tPos + thumbSize / 2) + (tSize - thumbSize) * t;
    qnSetSliderFromPointer(s, p);
}

void qnGrabSlider(Box* box) { qnHeldSlider = static_cast<Slider*>(box->userData); }
