// Sets the frame state's window size and aspect values as the frame step
// would, for geometry tested without a window.
#pragma once
#include "engine/core/frame_state.h"

inline void setWindowAspect(int width, int height) {
    qnFrameState.windowWidth = width;
    qnFrameState.windowHeight = height;
    qnFrameState.windowAspect = static_cast<double>(width) / height;
    qnFrameState.inverseAspect = 1.0 / qnFrameState.windowAspect;
    qnFrameState.windowAspectF = static_cast<float>(qnFrameState.windowAspect);
    qnFrameState.inverseAspectF = static_cast<float>(qnFrameState.inverseAspect);
}
