// Positions for the solver's tests: move sequences read with a check, random
// games, the drawn game.
#pragma once
#include <string>
#include <vector>

#include "rules/position.h"

// The position of moves, which the test expects to be valid.
Position parsed(const std::string& moves);

// count random games of exactly coins coins that nobody has won, each made of
// random legal moves from seed's sequence.
std::vector<std::string> randomGames(int count, int coins, unsigned seed);

// The 42 moves of a game that fills the board with no four in a row.
std::string drawnGameMoves();

// The digits of the columns set in a mask (bit c for column c), "-" for none.
std::string columnsText(uint8_t columns);
