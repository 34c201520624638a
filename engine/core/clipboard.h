// The system clipboard's text, and whether a Control key is held: what a
// program needs for copy and paste without calling SDL itself. Main thread
// only, between qnInit and qnQuit.
#pragma once

// The clipboard's text as new text the caller owns (std::free it); absent
// when the clipboard holds no text or cannot be read.
char* qnClipboardText();
// Puts text on the clipboard; false when the system would not take it.
bool qnSetClipboardText(const char* text);
// Whether either Control key is down: while a key press is routed (its bind
// or the key-press callback runs), whether it was down with that press;
// otherwise now.
bool qnControlHeld();
