// QuarnToggle internals shared with its tests.
#pragma once

// The animation step over every Toggler, run on the worker pool: what the
// PreRender hook does each frame with the frame time.
void tglAdvance(double seconds);
