/*
 * Plays whole games from one seed: a shared loop asks a chooser for each column, and a single
 * generator feeds every choice, so draws must keep their order for a seed to repeat its game.
 */
#include "bench/games.h"

#include <random>

#include "ai/computer_player.h"
#include "rules/position.h"

namespace {

template <typename Choose>
std::vector<int> playGame(uint64_t seed, Choose choose) {
    std::mt19937_64 seeds(seed);
    std::vector<int> columns;
    Position p;
    while (p.moves < BoardCells) {
        const int column = choose(p, &seeds);
        columns.push_back(column);
        // Tested before the coin is played, so a winning column is recorded but never put on p.
        if (isWinningColumn(p, column)) break;
        playColumn(&p, column);
    }
    return columns;
}

}  // namespace

std::vector<int> playMediumGame(uint64_t seed) {
    return playGame(seed, [](const Position& p, std::mt19937_64* seeds) {
        return chooseComputerMove(nullptr, p, ComputerMedium, (*seeds)()).column;
    });
}

std::vector<int> playPeopleGame(uint64_t seed) {
    return playGame(seed, [](const Position& p, std::mt19937_64* seeds) {
        const uint64_t draw = (*seeds)();
        switch (draw % 3) {
        case 0: return chooseComputerMove(nullptr, p, ComputerEasy, (*seeds)()).column;
        case 1: return chooseComputerMove(nullptr, p, ComputerMedium, (*seeds)()).column;
        default: {
            int open[BoardColumns], n = 0;
            for (int c = 0; c < BoardColumns; c++)
                if (canPlayColumn(p, c)) open[n++] = c;
            // Dividing by 3 drops the remainder that chose this case: draw 11 gives 11 % 3 = 2,
            // then 11 / 3 = 3, so open[3] when seven columns are open. The loop in playGame stops
            // at a full board, which keeps n above zero.
            return open[(draw / 3) % static_cast<uint64_t>(n)];
        }
        }
    });
}
