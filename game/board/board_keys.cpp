#include "game/board/board_keys.h"

#include <SDL.h>

#include "engine/addons/opts/opts.h"
#include "engine/core/app.h"
#include "engine/core/clipboard.h"
#include "engine/core/frame.h"
#include "engine/core/gc.h"
#include "engine/ui/box.h"
#include "engine/ui/pointer.h"
#include "engine/ui/render.h"
#include "engine/ui/texture.h"
#include "game/board/board_view.h"
#include "game/ui/look.h"

BoardKeys boardKeys;

static const InputKey BoardBindDefaults[BoardBindCount] = {
    qnKeyboardInput(SDLK_LEFT),       // "Column Left"
    qnKeyboardInput(SDLK_RIGHT),      // "Column Right"
    qnKeyboardInput(SDLK_DOWN),       // "Drop Coin"
    qnKeyboardInput(SDLK_BACKSPACE),  // "Undo Move"
    qnKeyboardInput(SDLK_h),          // "Hint"
    qnKeyboardInput(SDLK_a),          // "Show Analysis"
    qnKeyboardInput(SDLK_r),          // "Review Match"
};

// The board is on the screen and nothing covers it.
static bool boardInReach() { return boardKeys.attached && !optMenuOpen(); }

static bool resultShown() { return boardKeys.hooks.resultBox && boardKeys.hooks.resultBox->visible; }

// Whether a click at the middle of the box would go to it.
static bool clickReaches(Box* box) {
    if (!box) return false;
    const Rect r = qnBoxRect(box);
    return qnClickTarget(1, r.x + r.w / 2, r.y + r.h / 2) == box;
}

static void dropByKey(int column) {
    if (!boardInReach() || column < 0 || column >= BoardColumns) return;
    Box* arrow = boardView.columnArrows[column];
    if (!clickReaches(arrow)) return;
    boardKeys.selected = column;
    boardKeys.selectionShown = true;
    arrow->onLeftClick(arrow);
}

static void moveSelection(int step) {
    if (!boardInReach() || resultShown() || !anyArrowVisible()) return;
    const int column = boardKeys.selected + step;
    boardKeys.selected = column < 0 ? 0 : column >= BoardColumns ? BoardColumns - 1 : column;
    boardKeys.selectionShown = true;
}

// An open review takes the step; otherwise the selection moves.
static void stepOrMove(int step) {
    if (!boardInReach()) return;
    if (boardKeys.hooks.reviewStep && boardKeys.hooks.reviewStep(step)) return;
    moveSelection(step);
}

static void columnLeft(KeyBind*) { stepOrMove(-1); }
static void columnRight(KeyBind*) { stepOrMove(1); }
static void dropCoinKey(KeyBind*) { dropByKey(boardKeys.selected); }

static void undoMoveKey(KeyBind*) {
    if (boardInReach() && boardKeys.hooks.undo) boardKeys.hooks.undo();
}

static void hintKey(KeyBind*) {
    if (boardInReach() && boardKeys.hooks.hint) boardKeys.hooks.hint();
}

static void analysisKey(KeyBind*) {
    if (boardInReach() && boardKeys.hooks.analysis) boardKeys.hooks.analysis();
}

static void reviewKey(KeyBind*) {
    if (boardInReach() && boardKeys.hooks.review) boardKeys.hooks.review();
}

static void (*const BoardBindActions[BoardBindCount])(KeyBind*) = {columnLeft, columnRight, dropCoinKey, undoMoveKey,
                                                                   hintKey,    analysisKey, reviewKey};

// With Control held, C and V are the clipboard's (clipboardKey), even when a
// player has bound one of them: the copy must not drop a coin as well.
static bool clipboardChord(const KeyBind* bind) {
    const InputKey key = bind->key;
    return key.kind == InputKeyboard && (key.code == SDLK_c || key.code == SDLK_v) && qnControlHeld();
}

static void boardBindDown(KeyBind* bind) {
    if (clipboardChord(bind)) return;
    for (int i = 0; i < BoardBindCount; i++) {
        if (boardKeys.binds[i] == bind) BoardBindActions[i](bind);
    }
}

// Return and Space: the result's click while one is shown, else a drop.
static void pressEnter() {
    if (!resultShown()) {
        dropByKey(boardKeys.selected);
        return;
    }
    Box* result = boardKeys.hooks.resultBox;
    if (boardInReach() && clickReaches(result)) result->onLeftClick(result);
}

static bool heldByABind(InputKey key) {
    const List binds = qnKeyBinds();
    for (uint64_t i = 0; i < binds.count; i++)
        if (qnKeyEqual(qnListAt<KeyBind>(&binds, i)->key, key)) return true;
    return false;
}

// Ctrl+C and Ctrl+V: the position out and in. True when the key was one.
static bool clipboardKey(SDL_Keycode code) {
    if ((code != SDLK_c && code != SDLK_v) || !qnControlHeld()) return false;
    if (!boardInReach()) return true;
    void (*action)() = code == SDLK_c ? boardKeys.hooks.copyPosition : boardKeys.hooks.pastePosition;
    if (action) action();
    return true;
}

static void fixedKey(InputKey key) {
    if (key.kind != InputKeyboard) return;
    const SDL_Keycode code = static_cast<SDL_Keycode>(key.code);
    if (clipboardKey(code) || heldByABind(key)) return;
    if (code == SDLK_RETURN || code == SDLK_KP_ENTER || code == SDLK_SPACE) pressEnter();
    else if (code >= SDLK_1 && code <= SDLK_7) dropByKey(code - SDLK_1);
    else if (code >= SDLK_KP_1 && code <= SDLK_KP_7) dropByKey(code - SDLK_KP_1);
}

// Every frame, before the boxes are drawn: the selected column's arrow (once
// keys moved it) and the hinted one show the mover's coin, which is what a
// hovered arrow shows. While keys hold the selection no arrow shows the
// pointer's hover, so that only one column looks chosen.
static void showArrows(Box* hovered) {
    BoardKeys& k = boardKeys;
    if (!k.attached) return;
    double x = 0, y = 0;
    qnPointer(&x, &y);
    if (x != k.pointerX || y != k.pointerY) {
        k.selectionShown = false;
        k.pointerX = x;
        k.pointerY = y;
    }
    const int pointed = arrowColumn(hovered);
    if (!k.selectionShown && pointed >= 0) k.selected = pointed;
    if (k.hinted >= 0) {
        k.hintLeft -= qnFrameTime();
        if (k.hintLeft <= 0 || boardView.coins.count != k.hintCoins) k.hinted = -1;
    }
    for (int i = 0; i < BoardColumns; i++) {
        Box* arrow = boardView.columnArrows[i];
        if (!arrow) continue;
        arrow->hoverable = !k.selectionShown;
        const bool marked = (k.selectionShown && i == k.selected) || i == k.hinted;
        arrow->texture = marked && arrow->hoverTexture ? arrow->hoverTexture : k.arrowTexture;
    }
}

// A fresh board: the centre column, no hint.
static void resetSelection(void* context) {
    BoardKeys& k = *static_cast<BoardKeys*>(context);
    k.selected = CentreColumn;
    k.hinted = -1;
}

static BoardViewHook freshBoard = {.cleared = resetSelection, .context = &boardKeys};

void startBoardKeys() {
    for (int i = 0; i < BoardBindCount; i++) {
        boardKeys.binds[i] = qnBind(BoardBindNames[i], BoardBindDefaults[i]);
        boardKeys.binds[i]->onDown = boardBindDown;
    }
    qnSetKeyPressCallback(fixedKey);
    qnAddPreRenderHook(showArrows);
    addBoardViewHook(&freshBoard);
}

void stopBoardKeys() {
    removeBoardViewHook(&freshBoard);
    qnRemovePreRenderHook(showArrows);
    qnSetKeyPressCallback(nullptr);
    for (KeyBind*& bind : boardKeys.binds) {
        if (bind) bind->onDown = nullptr;
        bind = nullptr;
    }
}

void attachBoardKeys(const BoardKeyHooks& hooks) {
    boardKeys.hooks = hooks;
    boardKeys.attached = true;
    boardKeys.arrowTexture = qnLoadImage(ArrowImage);
    boardKeys.selectionShown = false;
    resetSelection(&boardKeys);
}

void detachBoardKeys() {
    boardKeys.hooks = {};
    boardKeys.attached = false;
    boardKeys.hinted = -1;
}

void markHintColumn(int column) {
    if (column < 0 || column >= BoardColumns) return;
    boardKeys.hinted = column;
    boardKeys.hintLeft = HintSeconds;
    boardKeys.hintCoins = boardView.coins.count;
}
