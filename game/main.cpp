// Rowdrop: starts the engine and its add-ons, runs the main menu until the
// player quits, then shuts everything down (qnQuit ends the process).
#include "engine/addons/opts/opts.h"
#include "engine/addons/scroll/scroll.h"
#include "engine/core/app.h"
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
    startGameSounds();
    while (!qnQuitRequested()) runMainMenu();
    stopGameSounds();
    optQuitFramerate();
    optQuit();
    scrQuit();
    qnQuit();
}
