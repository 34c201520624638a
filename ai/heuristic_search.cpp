#include "ai/heuristic_search.h"

#include <algorithm>

#include "ai/move_order_internal.h"

namespace {

constexpr int WindowCount = 69;  // lines of four on a 7 x 6 board

struct Windows {
    uint64_t masks[WindowCount] = {};
};

constexpr Windows allWindows() {
    Windows w;
    int n = 0;
    constexpr int Directions[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (const auto& d : Directions)
        for (int c = 0; c < BoardColumns; c++)
            for (int r = 0; r < BoardRows; r++) {
                const int ec = c + 3 * d[0], er = r + 3 * d[1];
                if (ec < 0 || ec >= BoardColumns || er < 0 || er >= BoardRows) continue;
                uint64_t mask = 0;
                for (int k = 0; k < 4; k++) mask |= uint64_t{1} << ((c + k * d[0]) * PositionColumnBits + r + k * d[1]);
                w.masks[n++] = mask;
            }
    return w;
}
constexpr Windows AllWindows = allWindows();

constexpr uint64_t rowsMask(int firstRow) {
    uint64_t mask = 0;
    for (int r = firstRow; r < BoardRows; r += 2) mask |= BottomRowMask << r;
    return mask;
}
// Rows 1, 3, 5 counted from the bottom (bits 0, 2, 4) and rows 2, 4, 6.
constexpr uint64_t OddRows = rowsMask(0);
constexpr uint64_t EvenRows = rowsMask(1);

// Weight of an open line by the coins it holds (three is also a winning
// cell, counted below).
constexpr int LineWeight[5] = {0, 1, 4, 9, 0};
constexpr int GoodThreat = 24;  // a winning cell on the rows its owner tends to get
constexpr int OtherThreat = 10;
constexpr int CentreCoin = 3;

constexpr uint64_t CheckInterval = 1024;

// The state of one searchHeuristic: its limits and how far it got.
struct SearchState {
    SearchLimits limits;   // when to give up
    uint64_t nodes = 0;    // positions searched so far
    bool stopped = false;  // the limits ended the search
};

int winValue(const Position& p) { return HeuristicWin + maxScore(p); }  // sooner wins are worth more

// Moves best first: more winning cells after the move, then the centre.
int orderCells(const Position& p, uint64_t cells, uint64_t out[BoardColumns]) {
    MoveList list;
    for (int c : CentreFirst)
        if (const uint64_t cell = cells & columnMask(c)) list.add(cell, threatsAfter(p, cell));
    for (int i = 0; i < list.count; i++) out[i] = list.cells[i];
    return list.count;
}

int search(SearchState* s, const Position& p, int depth, int alpha, int beta) {
    if (++s->nodes % CheckInterval == 0 && searchLimitsReached(s->limits, s->nodes)) s->stopped = true;
    if (s->stopped) return 0;
    if (canWinNow(p)) return winValue(p);
    const uint64_t next = safeCells(p);
    if (!next) return minScore(p) - HeuristicWin;
    if (p.moves >= BoardCells - 2) return 0;
    if (depth <= 0) return evaluatePosition(p);
    uint64_t cells[BoardColumns];
    const int n = orderCells(p, next, cells);
    int best = -HeuristicInfinity;
    for (int i = 0; i < n; i++) {
        Position child = p;
        playCell(&child, cells[i]);
        const int v = -search(s, child, depth - 1, -beta, -std::max(alpha, best));
        if (s->stopped) return 0;
        if (v > best) {
            best = v;
            if (best >= beta) break;
        }
    }
    return best;
}

}  // namespace

int evaluatePosition(const Position& p) {
    const uint64_t own = p.mover, other = p.mover ^ p.stones;
    int score = 0;
    for (uint64_t w : AllWindows.masks) {
        const uint64_t a = own & w, b = other & w;
        if (a && !b) score += LineWeight[countBits(a)];
        else if (b && !a) score -= LineWeight[countBits(b)];
    }
    const bool moverIsRed = p.moves % 2 == 0;
    const uint64_t ownGood = moverIsRed ? OddRows : EvenRows, otherGood = moverIsRed ? EvenRows : OddRows;
    const uint64_t ownThreats = winningCells(own, p.stones), otherThreats = winningCells(other, p.stones);
    score += GoodThreat * countBits(ownThreats & ownGood) + OtherThreat * countBits(ownThreats & ~ownGood);
    score -= GoodThreat * countBits(otherThreats & otherGood) + OtherThreat * countBits(otherThreats & ~otherGood);
    const uint64_t centre = columnMask(3);
    score += CentreCoin * (countBits(own & centre) - countBits(other & centre));
    return score;
}

HeuristicSearch searchHeuristic(const Position& p, int maxDepth, const SearchLimits& limits, int margin) {
    HeuristicSearch result;
    const uint64_t possible = possibleCells(p);
    if (!possible) {
        result.finished = true;
        return result;
    }
    // Moves settled without a search: a win at once, and moves that let the
    // opponent win at once.
    const uint64_t wins = moverWinningCells(p) & possible;
    const uint64_t safe = wins ? 0 : safeCells(p);
    uint64_t order[BoardColumns];
    const int count = orderCells(p, possible, order);
    for (int i = 0; i < count; i++) {
        const int c = cellColumn(order[i]);
        result.valued[c] = true;
        if (wins) result.values[c] = order[i] & wins ? winValue(p) : -HeuristicInfinity;
        else if (!(order[i] & safe)) result.values[c] = -(HeuristicWin + (BoardCells - 1 - p.moves) / 2);
    }
    auto pickBest = [&](HeuristicSearch* r) {
        r->column = -1;
        for (int i = 0; i < count; i++) {
            const int c = cellColumn(order[i]);
            if (r->column < 0 || r->values[c] > r->values[r->column]) r->column = c;
        }
        r->value = r->values[r->column];
    };
    if (wins || countBits(safe) <= 1) {
        pickBest(&result);
        result.finished = true;
        return result;
    }

    SearchState s;
    s.limits = limits;
    for (int depth = 1; depth <= maxDepth; depth++) {
        HeuristicSearch next = result;
        next.depth = depth;
        // The previous depth's best move first: it usually stays best and
        // makes the others' searches shorter.
        uint64_t cells[BoardColumns];
        int n = 0;
        if (result.column >= 0 && (safe & columnMask(result.column))) cells[n++] = safe & columnMask(result.column);
        for (int i = 0; i < count; i++)
            if ((order[i] & safe) && (n == 0 || order[i] != cells[0])) cells[n++] = order[i];
        int best = -HeuristicInfinity;
        for (int i = 0; i < n; i++) {
            Position child = p;
            playCell(&child, cells[i]);
            // Exact values for the moves within margin of the best so far
            // (the levels choose among those); the others only need to be
            // shown to fall below.
            const int floor =
                best == -HeuristicInfinity || margin >= HeuristicInfinity ? -HeuristicInfinity : best - margin;
            const int v = -search(&s, child, depth - 1, -HeuristicInfinity, -floor);
            if (s.stopped) break;
            next.values[cellColumn(cells[i])] = v;
            best = std::max(best, v);
        }
        if (s.stopped) break;
        pickBest(&next);
        result = next;
        // A win or loss proved for every line ends the deepening.
        if (best > HeuristicWin || best < -HeuristicWin) break;
    }
    if (result.column < 0) pickBest(&result);
    result.finished = !s.stopped;
    result.nodes = s.nodes;
    return result;
}
