// The computer opponent's levels and their names, apart from the search
// itself: a command line or a menu that only names a level needs nothing of
// the solver.
#pragma once
#include <cstdint>

enum ComputerLevel : uint8_t {
    ComputerEasy,     // a beginner: takes a win, often misses threats
    ComputerMedium,   // takes wins, blocks threats, looks a few moves ahead, with some chance
    ComputerHard,     // searches deep, rarely loses
    ComputerPerfect,  // never gives up the result the position offers
};
constexpr int ComputerLevelCount = 4;

// "Easy", "Medium", "Hard", "Perfect".
const char* computerLevelName(ComputerLevel level);
// The level whose name is text, in any case ("easy", "PERFECT"); false when
// there is none.
bool findComputerLevel(const char* text, ComputerLevel* level);
