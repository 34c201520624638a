#include "tests/ai/oracle.h"

#include <algorithm>

namespace {

constexpr int Columns = 7, Rows = 6, Cells = Columns * Rows;

struct Grid {
    int cell[Columns][Rows] = {};  // 0 empty, 1 red, 2 blue
    int height[Columns] = {};
};

// Whether who has four in a row through (c, r), counting outwards.
bool fourThrough(const Grid& g, int c, int r, int who) {
    const int directions[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (const auto& d : directions) {
        int run = 1;
        for (int sign = -1; sign <= 1; sign += 2)
            for (int k = 1; k < 4; k++) {
                const int cc = c + sign * k * d[0], rr = r + sign * k * d[1];
                if (cc < 0 || cc >= Columns || rr < 0 || rr >= Rows || g.cell[cc][rr] != who) break;
                run++;
            }
        if (run >= 4) return true;
    }
    return false;
}

// The value for who (to move, moves coins played) of playing column c.
int moveValue(Grid* g, int moves, int who, int c);

int minimax(Grid* g, int moves, int who) {
    if (moves == Cells) return 0;
    int best = -100;
    for (int c = 0; c < Columns; c++)
        if (g->height[c] < Rows) best = std::max(best, moveValue(g, moves, who, c));
    return best;
}

int moveValue(Grid* g, int moves, int who, int c) {
    const int r = g->height[c];
    g->cell[c][r] = who;
    g->height[c]++;
    // A win with this stone: 22 minus the stones the mover has placed.
    const int v = fourThrough(*g, c, r, who) ? 22 - (moves / 2 + 1) : -minimax(g, moves + 1, 3 - who);
    g->height[c]--;
    g->cell[c][r] = 0;
    return v;
}

}  // namespace

OracleResult oracleSolve(const std::string& moves) {
    Grid g;
    for (size_t i = 0; i < moves.size(); i++) {
        const int c = moves[i] - '1';
        g.cell[c][g.height[c]++] = i % 2 == 0 ? 1 : 2;
    }
    const int n = static_cast<int>(moves.size()), who = n % 2 == 0 ? 1 : 2;
    OracleResult r;
    r.score = minimax(&g, n, who);
    for (int c = 0; c < Columns; c++)
        if (g.height[c] < Rows && moveValue(&g, n, who, c) == r.score) r.bestColumns += static_cast<char>('1' + c);
    if (r.bestColumns.empty()) r.bestColumns = "-";
    return r;
}
