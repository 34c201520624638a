// Rowdrop: starts the engine and its add-ons, runs the main menu until the
// player quits, then shuts everything down (qnQuit ends the process).
#include "engine/addons/opts/opts.h"
#include "engine/addons/scroll/scroll.h"
#include "engine/core/app.h"
#include "game/board_keys.h"
#include "game/entry.h"
#include "game/look.h"
#include "game/main_menu.h"
#include "game/sounds.h"

int main(int argc, char** argv) {
    lobbyHost = lobbyHostFromArguments(argc, argv);
    qnInit("Rowdrop");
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
    optQuitFramerate();
    optQuit();
    scrQuit();
    qnQuit();
}
