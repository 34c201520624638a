#include "game/main_menu.h"

#include "engine/addons/opts/opts.h"
#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "game/about_screen.h"
#include "game/lobby_screen.h"
#include "game/local_match.h"
#include "game/menu_button.h"
#include "game/screen.h"

uint8_t MenuChoice = MenuNone;

static void chooseOnline(Box*) { MenuChoice = MenuOnline; }
static void chooseLocal(Box*) { MenuChoice = MenuLocal; }
static void chooseAbout(Box*) { MenuChoice = MenuAbout; }
static void requestQuit(Box*) { qnRequestQuit(); }
// The pause menu opens over the main menu without ending its loop.
static void openOptions(Box*) { optOpenMenu(); }

void runMainMenu() {
    MenuChoice = MenuNone;
    Box* splash = qnCreateBox(qnLoadImage("rd/splash.png"), nullptr);
    qnPlaceBox(splash, 0.3, 0.22, 0.4, 0.08, 30);
    Box* online = createMenuButton("Connect to Public Lobby (Online)", 0.2, 0.34, 0.6, 0.08, 30, chooseOnline);
    Box* local = createMenuButton("Local 2-Player Game (Offline)", 0.2, 0.46, 0.6, 0.08, 30, chooseLocal);
    Box* exit = createMenuButton("Exit", 0.375, 0.76, 0.25, 0.05, 30, requestQuit);
    Box* options = createMenuButton("Options", 0.375, 0.67, 0.25, 0.05, 30, openOptions);
    Box* about = createMenuButton("About", 0.375, 0.58, 0.25, 0.05, 30, chooseAbout);

    while (screenStep(&MenuChoice)) {}

    qnDestroyBox(online);
    qnDestroyBox(local);
    qnDestroyBox(exit);
    qnDestroyBox(options);
    qnDestroyBox(about);
    qnDestroyBox(splash);

    switch (MenuChoice) {
    case MenuLocal: runLocalMatch(); break;
    case MenuAbout: runAboutScreen(); break;
    case MenuOnline: runLobby(); break;
    default: break;
    }
}
