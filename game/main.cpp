// Rowdrop: starts the engine and its add-ons, runs the main menu until the
// player quits, then shuts everything down (qnQuit ends the process).
#include "engine/addons/opts/opts.h"
#include "engine/addons/scroll/scroll.h"
#include "engine/core/app.h"
#include "game/display.h"
#include "game/entry.h"
#include "game/folders.h"
#include "game/look.h"
#include "game/main_menu.h"

int main(int argc, char** argv) {
    lobbyHost = lobbyHostFromArguments(argc, argv);
    requireDisplay();
    settleGameFolders();
    qnInit("Rowdrop");
    qnSetWindowIcon(WindowIconImage);
    scrInit();
    optInit(PauseBackdrop, PausePanel, PauseLabel, PauseHighlight);
    optInitFramerate();
    optSetExitButton(false);
    while (!qnQuitRequested()) runMainMenu();
    optQuitFramerate();
    optQuit();
    scrQuit();
    qnQuit();
}
