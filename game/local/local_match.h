// The local match: two players share the window, red and blue in turn,
// with a score kept for the whole run of the program; or one player, red,
// plays the computer, which plays blue at the level chosen.
#pragma once
#include <chrono>
#include <cstdint>

#include "ai/computer_player.h"
#include "rules/board.h"
#include "rules/move_history.h"

struct Box;
struct Thinker;

// How the match shown stands.
enum MatchOutcome : uint8_t { MatchPlaying = 0, MatchWon = 1, MatchDrawn = 2 };

// Who plays blue, in the order the opponent button cycles through them.
enum Opponent : uint8_t { OpponentFriend, OpponentEasy, OpponentMedium, OpponentHard, OpponentPerfect };
constexpr int OpponentCount = 5;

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
    Thinker* thinker = nullptr;           // the computer's thinking thread; owned, made with the screen
    bool computerThinking = false;        // the computer has the turn and its move is not played yet
    std::chrono::steady_clock::time_point computerStarted;  // when it started thinking about that move
    int computerColumn = -1;  // its move, taken from the thinker, waiting for the pause to end; -1: none yet
};

extern LocalMatch localMatch;
// Local wins over the whole run of the program.
extern uint32_t blueWins, redWins;
// Who plays blue: chosen on the screen and kept for the whole run of the
// program, like the score.
extern Opponent localOpponent;

// The whole screen: build, run the screen loop, tear down.
void runLocalMatch();

// The screen in three steps, for whoever drives frames itself.
void buildLocalMatch();
// One turn of the loop: a frame, then the computer's move when it is due,
// the fall step and the draw check. False when the screen is to be left
// (quit requested or back clicked).
bool stepLocalMatch();
void leaveLocalMatch();

// Whether a player's move would be taken now: the match is played, no coin
// falls and the computer does not have the turn. Every way a player moves
// (a click on an arrow, or any other) asks this first.
bool playerMayMove();
// The mover's coin drops into column (0 = leftmost), with every rule of the
// match: the full column's arrow goes, a win or the turn passing, and the
// computer's turn starting when it is the computer's. Whose move it is is
// not asked: that is the caller's (playerMayMove). Ignored while a coin
// falls or when the column is full.
void dropCoinInColumn(int column);
// Click on a column arrow: the player's coin drops into that column when
// playerMayMove allows.
void dropCoin(Box* arrow);

// Whether the computer plays blue and blue is to move in a match played.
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

// Click on the result: an empty board, red to move, the score kept.
void replayMatch(Box* resultBox);
// Click on the opponent button: the next opponent, and a fresh board as a
// replay gives; the score kept.
void changeOpponent(Box* button);
void updateScoreText();
