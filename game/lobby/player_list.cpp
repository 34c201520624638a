/*
 * Keeps the lobby's player list in step with the server: the handlers look an entry up by id and
 * change it together with its boxes. An entry's row box belongs to the Scroll's layout, while its
 * name and button are separate boxes that layoutPlayerRows fits into the row each time the rows
 * are laid out. The invitation button holds its state in its own label and click callback, so the
 * setInvite functions are the places that switch it.
 */
#include "game/lobby/player_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/addons/scroll/scroll.h"
#include "engine/base/memory.h"
#include "engine/ui/box.h"
#include "game/board/sounds.h"
#include "game/lobby/lobby_link.h"
#include "game/lobby/lobby_screen_state.h"
#include "game/ui/look_box.h"

List Players = qnListMake("Players", QN_INDEX_FIELD(PlayerEntry, listIndex), true, 4, true);

// The bytes as owned text. A name is shown up to its first zero byte.
static char* textOfBytes(const void* bytes, size_t count) {
    // The count leaves out any terminator, so one byte more is allocated for it: a name of 3 bytes
    // takes 4.
    char* text = static_cast<char*>(qnAlloc(count + 1));
    std::memcpy(text, bytes, count);
    text[count] = 0;
    return text;
}

// The buffer is ample: "User #" takes 6 characters, a 32-bit number at most 10 and the terminator
// 1, 17 of the 32 bytes.
static char* defaultName(PlayerId id) {
    char text[32];
    std::snprintf(text, sizeof text, "User #%u", static_cast<unsigned>(id));
    return textOfBytes(text, std::strlen(text));
}

// Takes ownership of name, which must be a fresh allocation: the entry's old text is freed before
// the new one is stored.
static void showName(PlayerEntry* entry, char* name) {
    std::free(entry->name);
    entry->name = name;
    entry->nameBox->texture = labelText(name);
}

// The label changes as soon as the message is handed over, without waiting for an answer. Since
// setInviteSent also removes the callback, a second click sends no second invitation.
static void sendInvite(Box* inviteBox) {
    const PlayerEntry* entry = static_cast<const PlayerEntry*>(inviteBox->userData);
    uint8_t message[LobbyFixedMessageMax];
    sendLobbyMessage(message, encodeInvite(message, entry->id));
    setInviteSent(inviteBox);
}

// Leaves the button as it is; what follows comes from the server, as a match start or a status
// change.
static void acceptInvite(Box* inviteBox) {
    const PlayerEntry* entry = static_cast<const PlayerEntry*>(inviteBox->userData);
    uint8_t message[LobbyFixedMessageMax];
    sendLobbyMessage(message, encodeAcceptInvite(message, entry->id));
}

// The label and its colours, normal and under the pointer.
static void showInviteLook(Box* b, const char* text, const InviteLook& look) {
    b->texture = labelText(text);
    b->textureMask = look.text;
    b->hoverTextureMask = look.hoverText;
    b->hoverFillColour = look.hoverFill;
    b->hoverBorderColour = look.hoverOutline;
}

// Sets the hover flag as well as look and callback, so it restores the button fully from either of
// the other states.
void setInviteOffer(Box* b) {
    showInviteLook(b, "Invite?", InviteOfferLook);
    b->hoverable = true;
    b->onLeftClick = sendInvite;
}

// The hover colours are left as they were: the button no longer lights up.
void setInviteSent(Box* b) {
    b->texture = labelText("Invite Sent");
    b->hoverable = false;
    b->textureMask = InviteSentText;
    b->onLeftClick = nullptr;
}

// hoverable is left as it was: after "Invite Sent" the button no longer
// lights up under the pointer, but it takes the click.
void setInviteReceived(Box* b) {
    showInviteLook(b, "Invite Received", InviteReceivedLook);
    b->onLeftClick = acceptInvite;
}

PlayerEntry* addPlayer(Scroll* rows, PlayerId id) {
    PlayerEntry* entry = static_cast<PlayerEntry*>(qnAlloc(sizeof(PlayerEntry)));
    *entry = PlayerEntry{};
    entry->id = id;
    entry->name = defaultName(id);
    entry->nameBox = qnCreateBox(labelText(entry->name), nullptr);
    entry->inviteBox = qnCreateBox(nullptr, nullptr);
    entry->inviteBox->userData = entry;
    setInviteOffer(entry->inviteBox);
    entry->rowBox = qnCreateBox(nullptr, nullptr);
    // Must come before scrAddBox: the layout that call causes runs layoutPlayerRows, which places
    // only the boxes of entries already in Players.
    qnListAdd(&Players, entry);
    // The Scroll lays the rows out again, which places this one's boxes.
    scrAddBox(rows, entry->rowBox);
    return entry;
}

void removePlayer(Scroll* rows, PlayerEntry* entry) {
    std::free(entry->name);
    qnDestroyBox(entry->nameBox);
    qnDestroyBox(entry->inviteBox);
    // Taken out of the list before its row goes, so that a new layout of the rows cannot reach the
    // boxes just destroyed.
    qnListRemove(&Players, entry);
    scrRemoveBox(rows, entry->rowBox);
    std::free(entry);
}

PlayerEntry* findPlayerById(PlayerId id) {
    for (uint64_t i = 0; i < Players.count; i++) {
        PlayerEntry* entry = qnListAt<PlayerEntry>(&Players, i);
        if (entry->id == id) return entry;
    }
    return nullptr;
}

void layoutPlayerRows(Scroll*) {
    for (uint64_t i = 0; i < Players.count; i++) {
        PlayerEntry* entry = qnListAt<PlayerEntry>(&Players, i);
        const bool shown = entry->rowBox->visible;
        entry->nameBox->visible = shown;
        entry->inviteBox->visible = shown && !entry->busy;
        // The place is set afresh on each layout because qnPlaceBoxWithin converts the box's
        // current placement; without this a second layout would start from the already converted
        // one.
        placeBox(entry->nameBox, PlayerNamePlace);
        placeBox(entry->inviteBox, InvitePlace);
        qnPlaceBoxWithin(entry->nameBox, entry->rowBox);
        qnPlaceBoxWithin(entry->inviteBox, entry->rowBox);
    }
}

void handlePlayerJoined(void* context, PlayerId id) { addPlayer(lobbyScreenOf(context)->scroll, id); }

void handlePlayerLeft(void* context, PlayerId id) {
    if (PlayerEntry* entry = findPlayerById(id)) removePlayer(lobbyScreenOf(context)->scroll, entry);
}

void handlePlayerName(void*, PlayerId id, const uint8_t* name, size_t nameLength) {
    PlayerEntry* entry = findPlayerById(id);
    if (!entry) return;
    // The bytes are copied because the packet they lie in is destroyed once the message is
    // dispatched. An empty name brings back "User #<id>".
    showName(entry, nameLength ? textOfBytes(name, nameLength) : defaultName(id));
}

void handlePlayerStatus(void* context, PlayerId id, bool busy) {
    PlayerEntry* entry = findPlayerById(id);
    if (!entry) return;
    entry->busy = busy;
    // A row scrolled out of view keeps its button hidden as well.
    entry->inviteBox->visible = entry->rowBox->visible && !busy && !lobbyScreenOf(context)->inMatch;
    // Any status message, busy or not, ends a shown "Invite Sent" or "Invite Received".
    setInviteOffer(entry->inviteBox);
    entry->nameBox->textureMask = qnWithAlpha(entry->nameBox->textureMask, busy ? 127 : 255);
}

void handleInviteReceived(void*, PlayerId inviter) {
    PlayerEntry* entry = findPlayerById(inviter);
    if (!entry) return;
    setInviteReceived(entry->inviteBox);
    playGameSound(SoundInvite);
}
