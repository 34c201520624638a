#include "game/lobby/lobby_screen_state.h"

#include "engine/addons/scroll/scroll.h"
#include "engine/ui/box.h"
#include "engine/ui/typing_box.h"

void showLobby(LobbyScreen* screen, bool visible) {
    screen->scroll->shown = visible ? 1 : 0;
    scrApplyShown(screen->scroll);
    screen->backButton->visible = visible;
    screen->changeNameButton->visible = visible;
    screen->nameLabel->visible = visible;
    screen->headerLine->visible = visible;
    if (!visible) {
        // Keys typed during a match must not go to a name box nobody sees.
        if (qnActiveTypingBox == screen->nameTyping) qnDeactivateTypingBox();
        screen->nameTyping->box->visible = false;
    }
}
