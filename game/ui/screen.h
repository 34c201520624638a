// The loop every screen of the game runs: build its boxes and clear its
// flags, then call screenStep until it answers false, then destroy its
// boxes. Box callbacks never tear a screen down; they set a flag.
#pragma once

// Answers false at once, without a frame, when quit is requested; otherwise
// runs one frame (which dispatches clicks to the callbacks) and answers true.
bool screenFrame();

// One turn of the screen loop: screenFrame, and then false when the frame
// set *flag (a flag is set when it is no longer zero, or MenuNone for a menu
// choice), true when the screen goes on and should do its own per-frame work.
template <typename Flag>
bool screenStep(const Flag* flag) {
    return screenFrame() && *flag == Flag{};
}
