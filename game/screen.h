// The loop every screen of the game runs: build its boxes and clear its
// flags, then call screenStep until it answers false, then destroy its
// boxes. Box callbacks never tear a screen down; they set a flag.
#pragma once
#include <cstdint>

// One turn of the screen loop. Answers false at once, without a frame,
// when quit is requested; otherwise runs one frame (which dispatches clicks
// to the callbacks) and answers false when the frame set *flag, true when
// the screen goes on and should do its own per-frame work.
bool screenStep(const uint8_t* flag);
