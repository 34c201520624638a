// The main menu: the splash and five buttons. Runs until a choice is made
// or quit is requested, then runs the chosen screen.
#pragma once
#include <cstdint>

// What the menu was told to do.
enum MenuChoice : uint8_t { MenuNone = 0, MenuOnline = 1, MenuLocal = 2, MenuAbout = 3 };

// The last choice; MenuNone while the menu waits (and on quit). Global
// because the buttons' clicks get only their box.
extern MenuChoice menuChoice;

// Builds the menu, runs it, destroys it, then runs the chosen screen and
// returns when that screen returns (at once when quit was requested).
void runMainMenu();
