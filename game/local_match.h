// The local match: two players share the window, red and blue in turn,
// with a score kept for the whole run of the program.
#pragma once
#include <cstdint>

#include "game/move_history.h"
#include "game/rules.h"

struct Box;

// How the match shown stands.
enum MatchOutcome : uint8_t { MatchPlaying = 0, MatchWon = 1, MatchDrawn = 2 };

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
};

extern LocalMatch localMatch;
// Local wins over the whole run of the program.
extern uint32_t blueWins, redWins;

// The whole screen: build, run the screen loop, tear down.
void runLocalMatch();

// The screen in three steps, for whoever drives frames itself.
void buildLocalMatch();
// One turn of the loop: a frame, then the fall step and the draw check.
// False when the screen is to be left (quit requested or back clicked).
bool stepLocalMatch();
void leaveLocalMatch();

// Click on a column arrow: the mover's coin drops into that column.
// Ignored while a coin falls or when the column is full.
void dropCoin(Box* arrow);
// Click on the result: an empty board, red to move, the score kept.
void replayMatch(Box* resultBox);
void updateScoreText();
