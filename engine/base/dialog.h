// The error box shared by every fatal stop of the engine and the game.
#pragma once

// Prints "title: message" on standard error, then shows a modal error box
// with no parent window. The box is skipped when the environment variable
// QUARN_NO_DIALOGS is set to a non-empty value, so that an unattended run
// (tests under Xvfb, where nobody can click the box) never blocks on it.
void qnShowErrorBox(const char* title, const char* message);
