// The game needs a display to show its window on. Started where there is
// none (neither DISPLAY nor WAYLAND_DISPLAY set, as over SSH), SDL would
// quietly fall back to drawing off screen and the game would run unseen,
// a core busy, until killed.
#pragma once

// Before qnInit: when no display is available, says so on standard error
// and ends the process with FatalNoDisplay. A display named but unreachable
// counts as none: SDL settling on its offscreen or dummy driver means just
// that. A video driver asked for by name (SDL_VIDEODRIVER) is taken as
// given, off screen or not. Leaves SDL's video started for qnInit, so that
// the engine runs on the driver checked here.
void requireDisplay();
