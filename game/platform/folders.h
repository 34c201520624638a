// Where the game reads its files (pictures, font, sounds, the licence
// notice) and where it keeps the player's "settings" and "keybinds".
//
// The rule:
// - Run in place: a working folder that holds the pictures ("rd/splash.png")
//   is where everything is read and where the two files are kept, as the
//   ready-to-run folder build/run/ has always been used.
// - Installed: otherwise, when the folder "../share/rowdrop" beside the
//   program's own folder holds the pictures, the game runs there (it reads
//   everything by names relative to its working folder) and keeps the two
//   files in the user's data folder: $XDG_DATA_HOME/rowdrop, or
//   ~/.local/share/rowdrop when XDG_DATA_HOME is not set to an absolute path.
// - Neither: run in place all the same (the pictures are missing).
#pragma once
#include <string>

// What one run uses.
struct GameFolders {
    std::string data;      // the folder to run in; empty: stay in the working folder
    std::string settings;  // holds "settings" and "keybinds"; empty: the working folder
};

// The rule, given the working folder, the folder that holds the program, and
// the values of XDG_DATA_HOME (null when unset) and of the home folder.
GameFolders chooseGameFolders(const std::string& workingFolder, const std::string& programFolder,
                              const char* xdgDataHome, const std::string& home);

// Makes the settings folder, with the folders above it that are missing
// (private to the user, as the XDG rules ask), and checks that files can be
// written there. False, with the reason in *why, when they cannot.
bool prepareSettingsFolder(const std::string& folder, std::string* why);

// At start, before qnInit: applies the rule to this process, moves into the
// data folder and gives the engine the settings folder. When the settings
// cannot be saved there, says why on standard error; the game plays on.
void settleGameFolders();
