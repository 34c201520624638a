// The local match: two players share the window, red and blue in turn,
// with a score kept for the whole run of the program; or one player plays
// the computer at the level chosen, as red (moving first) or blue, as
// chosen. The screen's state and its undo and hint are the module's own
// (local_match_internal.h).
#pragma once
#include <cstdint>

struct Box;

// Who the opponent is, in the order the opponent button cycles through them.
enum Opponent : uint8_t { OpponentFriend, OpponentEasy, OpponentMedium, OpponentHard, OpponentPerfect };
constexpr int OpponentCount = 5;

// The colour the person plays against the computer, in the order the colour
// button cycles through them; the computer plays the other.
enum PersonColour : uint8_t { PersonRed, PersonBlue };
constexpr int PersonColourCount = 2;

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

// Click on the result: an empty board, red to move, the score kept; when
// the computer plays red, it starts thinking about its first move.
void replayMatch(Box* resultBox);
// Click on the opponent button: the next opponent, and a fresh board as a
// replay gives; the score kept. The colour button shows only while the
// opponent is the computer.
void changeOpponent(Box* button);
// Click on the colour button: the person's other colour, and a fresh board
// as a replay gives; the score kept.
void changeColour(Box* button);
