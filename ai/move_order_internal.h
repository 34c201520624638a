// Move ordering shared by the exact solver and the heuristic search: the
// centre first, then by the threats a move makes. Only for the computer
// opponent's own files.
#pragma once
#include <cstdint>

#include "rules/position.h"

// Columns from the centre out: the usual best moves first.
constexpr int CentreFirst[BoardColumns] = {3, 2, 4, 1, 5, 0, 6};

// How promising a move (a landing cell) looks: the cells that would then
// complete four for the mover.
inline int threatsAfter(const Position& p, uint64_t cell) {
    return countBits(winningCells(p.mover | cell, p.stones | cell));
}

// Moves sorted best first. Moves are added in centre-first order and a later
// move passes an earlier one only with a strictly higher score, so ties keep
// the centre first.
struct MoveList {
    uint64_t cells[BoardColumns] = {};  // landing cells, best first
    int scores[BoardColumns] = {};      // their scores
    int count = 0;                      // how many are listed

    void add(uint64_t cell, int score) {
        int i = count++;
        for (; i > 0 && scores[i - 1] < score; i--) {
            cells[i] = cells[i - 1];
            scores[i] = scores[i - 1];
        }
        cells[i] = cell;
        scores[i] = score;
    }
};
