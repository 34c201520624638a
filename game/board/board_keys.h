// Playing from the keyboard on whichever match screen shows the board. A
// selected column, moved one step at a time with "Column Left" and "Column
// Right" and stopping at the edges, takes the mover's coin on its arrow the
// way a hovered arrow does; moving the pointer over an arrow selects that
// column, and moving the pointer at all hands the arrows back to it. "Drop
// Coin" (and Return or Space) drops into the selected column, the digits 1
// to 7 (fixed keys, keypad too) straight into theirs; with a result shown,
// Return or Space click it. "Undo Move" and "Hint" do what the screen lets
// them; "Show Analysis", "Review Match", and Ctrl+C and Ctrl+V (copy and
// paste a position) too, and while a review is open "Column Left" and
// "Column Right" step through it. A key does only what a click would: the arrow must be one a click
// would reach, and nothing happens while the pause menu covers the screen.
// A key some key bind holds is that bind's, never a fixed key's.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "engine/core/keybind.h"

struct Box;
struct Texture;

// Where the selection starts on every fresh board.
constexpr int CentreColumn = 3;
// How long a hint marks its column.
constexpr double HintSeconds = 2.0;

// The key binds of board play, after the engine's own, in this order.
enum BoardBind : uint8_t {
    BindColumnLeft,
    BindColumnRight,
    BindDropCoin,
    BindUndoMove,
    BindHint,
    BindShowAnalysis,
    BindReviewMatch,
    BoardBindCount
};
// Their names, as the key-bind editor and the "keybinds" file show them.
inline constexpr const char* BoardBindNames[BoardBindCount] = {
    "Column Left", "Column Right", "Drop Coin", "Undo Move", "Hint", "Show Analysis", "Review Match"};

// What the screen showing the board lets the keys do.
struct BoardKeyHooks {
    Box* resultBox = nullptr;  // covers the board once a match is over; Return or Space click it
    void (*undo)() = nullptr;  // "Undo Move"; null where moves are never taken back
    void (*hint)() = nullptr;  // "Hint"; null where no hint is given
    // The analysis, its review and positions in and out; each null where
    // the screen has none (online).
    void (*analysis)() = nullptr;       // "Show Analysis"
    void (*review)() = nullptr;         // "Review Match"
    bool (*reviewStep)(int) = nullptr;  // "Column Left" (-1) and "Column Right" (1) first: true when a review took it
    void (*copyPosition)() = nullptr;   // Ctrl+C
    void (*pastePosition)() = nullptr;  // Ctrl+V
};

struct BoardKeys {
    BoardKeyHooks hooks;                      // of the screen that shows the board
    bool attached = false;                    // a screen shows the board and its arrows
    KeyBind* binds[BoardBindCount] = {};      // from startBoardKeys on
    int selected = CentreColumn;              // the selected column
    bool selectionShown = false;              // keys moved the selection since the pointer last moved
    int hinted = -1;                          // the column a hint marks; -1: none
    double hintLeft = 0.0;                    // seconds the mark still shows
    uint64_t hintCoins = 0;                   // coins on the board when it was marked: a move ends it
    double pointerX = -1.0, pointerY = -1.0;  // where the last frame found the pointer
    Texture* arrowTexture = nullptr;          // an arrow's own look, neither selected nor marked
};

// Lives for the whole run: the binds' actions, the fixed keys and the
// per-frame look are engine callbacks with no user pointer.
extern BoardKeys boardKeys;

// Creates the binds (after the engine's own, so that the "keybinds" file
// keeps its order and appends these), reads the fixed keys and installs the
// per-frame look of the arrows; every fresh board (board_view.h) brings the
// selection back to the centre column. After optInit and optInitFramerate.
void startBoardKeys();
// Removes the handlers, the fixed keys, the per-frame look and the board's
// hook; the binds stay. Before optQuit.
void stopBoardKeys();

// The screen showing the board has built its arrows (attach) or is about to
// destroy them (detach). Attaching starts a fresh board.
void attachBoardKeys(const BoardKeyHooks& hooks);
void detachBoardKeys();

// Marks column for HintSeconds, the way the selection is shown, or until a
// coin is added or taken back.
void markHintColumn(int column);
