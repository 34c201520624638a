/*
 * Shows the main menu and then runs the screen picked there. The buttons' callbacks only record a
 * choice in menuChoice or request a quit; screenStep watches that variable as its flag, so the
 * loop ends on the first choice. Each call shows the menu once, and the caller repeats it.
 */
#include "game/main_menu.h"

#include "engine/addons/opts/opts.h"
#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "game/about_screen.h"
#include "game/lobby/lobby_screen.h"
#include "game/local/local_match.h"
#include "game/ui/look_box.h"
#include "game/ui/menu_button.h"
#include "game/ui/screen.h"

MenuChoice menuChoice = MenuNone;

static void chooseOnline(Box*) { menuChoice = MenuOnline; }
static void chooseLocal(Box*) { menuChoice = MenuLocal; }
static void chooseAbout(Box*) { menuChoice = MenuAbout; }
static void requestQuit(Box*) { qnRequestQuit(); }
// The pause menu opens over the main menu without ending its loop.
static void openOptions(Box*) { optOpenMenu(); }

void runMainMenu() {
    menuChoice = MenuNone;
    Box* splash = qnCreateBox(qnLoadImage(SplashImage), nullptr);
    placeBox(splash, SplashPlace);
    Box* online = createMenuButton(OnlineButton, chooseOnline);
    Box* local = createMenuButton(LocalButton, chooseLocal);
    Box* exit = createMenuButton(ExitButton, requestQuit);
    Box* options = createMenuButton(OptionsButton, openOptions);
    Box* about = createMenuButton(AboutButton, chooseAbout);

    while (screenStep(&menuChoice)) {}

    qnDestroyBox(online);
    qnDestroyBox(local);
    qnDestroyBox(exit);
    qnDestroyBox(options);
    qnDestroyBox(about);
    qnDestroyBox(splash);

    // The menu's boxes are gone by now, so the chosen screen starts without them. MenuNone gets
    // here only when a quit ended the loop, and then nothing more is run.
    switch (menuChoice) {
    case MenuLocal: runLocalMatch(); break;
    case MenuAbout: runAboutScreen(); break;
    case MenuOnline: runLobby(); break;
    case MenuNone: break;
    }
}
