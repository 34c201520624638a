// What the local match's own files share: local_match.cpp (the screen and
// the match's rules) and local_undo.cpp (undo and hint, for the keys' "Undo
// Move" and "Hint"; never online, where the server owns the moves).
#pragma once
#include <chrono>
#include <cstdint>

#include "ai/computer_player.h"
#include "game/local/local_match.h"
#include "rules/board.h"
#include "rules/move_history.h"

struct Thinker;

// How the match shown stands.
enum MatchOutcome : uint8_t { MatchPlaying = 0, MatchWon = 1, MatchDrawn = 2 };

// The computer's coin falls this long after it started thinking, or as soon
// as its move is ready when the thinking took longer.
constexpr std::chrono::milliseconds ComputerPause{500};

// The screen's state while it is shown (built by buildLocalMatch, torn
// down by leaveLocalMatch).
struct LocalMatch {
    Board* board = nullptr;               // allocated zeroed when the screen is built
    bool blueToMove = false;              // blue moves next; red starts every match
    MatchOutcome outcome = MatchPlaying;  // whether the match is still played, won or drawn
    MoveHistory moves;                    // the moves on the board, for Undo
    Cell computerPlays = CellEmpty;       // the computer opponent's colour; CellEmpty while two people play
    uint8_t backFlag = 0;                 // set by "Back to Main Menu"
    Box* scoreBox = nullptr;              // "Blue: <wins> | Red: <wins>" under the board
    Box* resultBox = nullptr;             // covers the window while the match is over
    Box* backButton = nullptr;            // "Back to Main Menu", in front of the result
    Box* opponentButton = nullptr;        // "Opponent: ...", in front of the result too
    Box* colourButton = nullptr;          // "You Play: ...", above it; shown only against the computer
    Thinker* thinker = nullptr;           // the computer's thinking thread; owned, made with the screen
    bool computerThinking = false;        // the computer has the turn and its move is not played yet
    std::chrono::steady_clock::time_point computerStarted;  // when it started thinking about that move
    int computerColumn = -1;  // its move, taken from the thinker, waiting for the pause to end; -1: none yet
};

// Global because the screen's clicks and the keys' undo and hint get no
// pointer of their own to find it by.
extern LocalMatch localMatch;

// What the local match keeps for the whole run of the program, across its
// visits to the screen.
struct LocalSession {
    uint32_t blueWins = 0;               // local wins of blue
    uint32_t redWins = 0;                // local wins of red
    Opponent opponent = OpponentFriend;  // who the opponent is, as last chosen on the screen
    PersonColour colour = PersonRed;     // the person's colour against the computer, as last chosen
};

// Lives for the whole run of the program, like the score it holds.
extern LocalSession localSession;

// Whether the computer is the opponent and its colour is to move in a match
// played.
bool computerToMove();
// The computer starts thinking about its move on the board as it stands;
// until the move is played no player's move is taken and the arrows offer
// no coin. A move already thought about is dropped first. stepLocalMatch
// plays the move once it is ready and the pause is over.
void startComputerTurn();
// Drops the computer's thinking and its move not yet played, if any,
// without waiting for the thread (which ends on its own). The arrows are
// left as they are.
void stopComputerTurn();
// The score line shows localSession's wins.
void updateScoreText();

// Undo and hint, in local_undo.cpp.

// Takes back moves until a person is to move again (movesToUndo): one
// between two people; against the computer its reply and the person's move,
// or only the person's move while the computer is still to reply. A
// finished match comes back into play, and a win taken back comes off the
// score. Nothing happens on an empty board or while a coin falls.
void undoLocalMove();
// Asks for the best column for the side to move while the match is played
// and a person is to move.
void askLocalHint();
// Once per frame of the screen: a hint that is ready marks its column.
void showReadyHint();

// The analysis, its review and positions in and out, in local_analysis.cpp
// (the keys' "Show Analysis", "Review Match", Ctrl+C and Ctrl+V; never
// online).

struct Analyser;

// A message in the band shows this long.
constexpr double AnalysisMessageSeconds = 2.0;

struct LocalAnalysis {
    bool shown = false;            // "Show Analysis" is on: the column scores show under the board
    bool reviewing = false;        // the review is open: the board shows reviewMove moves and nobody moves
    int reviewMove = 0;            // how many of the match's moves the review shows
    Analyser* analyser = nullptr;  // the solver's threads; owned, made when first needed, let go with the screen
    char* message = nullptr;       // shown in the band for a while (a copy made, a paste refused); owned
    double messageLeft = 0.0;      // seconds the message still shows
};

// Global like localMatch: the keys reach it through plain function hooks.
extern LocalAnalysis localAnalysis;

// "Show Analysis": the column scores on or off.
void toggleLocalAnalysis();
// "Review Match": opens the review at the last move, or leaves it.
void toggleLocalReview();
// Left (-1) or Right (1) while the review is open: one move back or on,
// stopping at the empty board and at the last move. False (nothing done)
// when no review is open.
bool stepLocalReview(int step);
// Leaves the review, the match as it was; false when none was open.
bool leaveLocalReview();
// Ctrl+C: the position shown, as digits, to the clipboard.
void copyLocalPosition();
// Ctrl+V: the position on the clipboard on a fresh board, or a message
// saying why not.
void pasteLocalPosition();
// Once per frame of the screen: what the analyser is to work out, and the
// band as it stands.
void updateLocalAnalysis();
// The screen goes: the analyser's threads are let go (they end on their own).
void endLocalAnalysis();
