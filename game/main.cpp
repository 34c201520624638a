// Rowdrop: starts the engine and its add-ons, runs the main menu until the
// player quits, then shuts everything down (qnQuit ends the process).
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "ai/score_book.h"
#include "ai/thinker.h"
#include "engine/addons/opts/opts.h"
#include "engine/addons/scroll/scroll.h"
#include "engine/core/app.h"
#include "game/board/board_keys.h"
#include "game/board/sounds.h"
#include "game/main_menu.h"
#include "game/platform/display.h"
#include "game/platform/entry.h"
#include "game/platform/folders.h"
#include "game/ui/look.h"

#ifndef ROWDROP_VERSION
#error "ROWDROP_VERSION comes from the build (the CMake project's version)"
#endif

int main(int argc, char** argv) {
    // Before anything looks for a display or a folder: these answer anywhere.
    switch (entryRequest(argc, argv)) {
    case EntryHelp: std::fputs(gameUsage().c_str(), stdout); return 0;
    case EntryVersion: std::puts("rowdrop " ROWDROP_VERSION); return 0;
    case EntryPlay: break;
    }
    lobbyHost = lobbyHostFromArguments(argc, argv);
    requireDisplay();
    settleGameFolders();
    // Opened and checked beside the start, so that neither the start nor
    // the first analysis waits for it.
    useScoreBookFile(ScoreBookFileName, [](const char* line) { std::fprintf(stderr, "rowdrop: %s\n", line); });
    try {
        std::thread([] { processScoreBook(); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the first that wants the book opens it.
    }
    qnInit("Rowdrop");
    qnSetWindowIcon(WindowIconImage);
    scrInit();
    optInit(PauseBackdrop, PausePanel, PauseLabel, PauseHighlight);
    optInitFramerate();
    optSetExitButton(false);
    // The board's binds come after the engine's own, so that a saved
    // "keybinds" file keeps its order and gains them at its end.
    startBoardKeys();
    startGameSounds();
    while (!qnQuitRequested()) runMainMenu();
    stopGameSounds();
    stopBoardKeys();
    // The computer's thinking dropped on the way out notices within a
    // fraction of a millisecond: let its thread end before the process does.
    for (int waited = 0; runningThinkers() > 0 && waited < 1000; waited++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    optQuitFramerate();
    optQuit();
    scrQuit();
    qnQuit();
}
