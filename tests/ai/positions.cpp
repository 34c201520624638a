/*
 * Turns move strings, whose digits 1 to 7 stand for columns 0 to 6, into checked positions, and
 * makes such strings from random play, a drawn game or a column mask.
 */
#include "tests/ai/positions.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/drawn_game.h"

Position parsed(const std::string& moves) {
    Position p;
    // A bad string fails the test without stopping it, so the caller still gets p.
    EXPECT_EQ(parseMoves(moves.data(), moves.size(), &p), MovesValid) << moves;
    return p;
}

std::vector<std::string> randomGames(int count, int coins, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::string> out;
    while (static_cast<int>(out.size()) < count) {
        Position p;
        std::string moves;
        while (p.moves < coins) {
            const int c = static_cast<int>(random() % BoardColumns);
            // A full column is drawn again, so coins must not exceed the 42 cells or this loop
            // never ends.
            if (!canPlayColumn(p, c)) continue;
            // Leaves p.moves below coins, so the game is dropped and a new one started.
            if (isWinningColumn(p, c)) break;
            playColumn(&p, c);
            moves += static_cast<char>('1' + c);
        }
        if (p.moves == coins) out.push_back(moves);
    }
    return out;
}

std::string drawnGameMoves() {
    std::string moves;
    for (int c : drawnGameColumns()) moves += static_cast<char>('1' + c);
    return moves;
}

std::string columnsText(uint8_t columns) {
    std::string s;
    // Bits 2 and 6 give "37".
    for (int c = 0; c < BoardColumns; c++)
        if (columns & (1u << c)) s += static_cast<char>('1' + c);
    return s.empty() ? "-" : s;
}
