#include "ai/solver.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <atomic>

#include "ai/move_order_internal.h"

namespace {

// Keys have 49 bits. Multiplying by an odd number modulo 2^49 mixes them
// without losing any: the top bits of the product pick the slot, the low 32
// are stored. Slot bits + 32 >= 49, so the pair names exactly one position
// and a stored key that matches is never a different position.
constexpr int KeyBits = BoardColumns * PositionColumnBits;
constexpr uint64_t KeyMask = (uint64_t{1} << KeyBits) - 1;
constexpr uint64_t KeyMixer = 0x9E3779B97F4A7C15ULL & KeyMask;  // odd
constexpr int MinIndexBits = KeyBits - 32;

// The limits are looked at every this many positions: often enough that a
// cancelled search ends within a fraction of a millisecond.
constexpr uint64_t CheckInterval = 2048;

// A position and its mirror image share their entry (the same score, the
// remembered move mirrored): early in the game, when the board is nearly
// symmetric, that halves the search.
struct TableKey {
    uint64_t mixed;  // the mixed key of whichever of the two has the smaller key
    bool mirrored;   // the entry is the mirror image's
};
TableKey tableKey(const Position& p) {
    const CanonicalKey key = canonicalKey(p);
    return TableKey{(key.key * KeyMixer) & KeyMask, key.mirrored};
}

SolverBucket* findBucket(const Solver* s, uint64_t mixed) {
    return s->table.get() + (mixed >> (KeyBits - s->indexBits));
}

static_assert(std::atomic_ref<SolverEntry>::is_always_lock_free);

// Other solvers may share the table: an entry is only ever loaded and stored
// whole (on this machine, one plain 8-byte move each).
SolverEntry loadEntry(SolverEntry& e) { return std::atomic_ref<SolverEntry>(e).load(std::memory_order_relaxed); }
void storeEntry(SolverEntry& e, const SolverEntry& value) {
    std::atomic_ref<SolverEntry>(e).store(value, std::memory_order_relaxed);
}

// The entry of a position, if the table holds one.
bool lookUp(const Solver* s, uint64_t mixed, SolverEntry* found) {
    SolverBucket* b = findBucket(s, mixed);
    const uint32_t key = static_cast<uint32_t>(mixed);
    for (SolverEntry& e : b->entries) {
        *found = loadEntry(e);
        if (found->key == key) return true;
    }
    return false;
}

// Bits of a count of positions (0 for none): the cost of a search, coarsely.
uint8_t workOf(uint64_t nodes) { return static_cast<uint8_t>(64 - __builtin_clzll(nodes | 1)); }

// Remembers new bounds of a position (each one only when it is tighter
// than the one remembered). The costlier searches keep the first entry of
// their bucket; a cheaper one takes the second.
// The bucket is read once and written back whole: a solver sharing the table
// may have changed it in between, and then one of the two updates is lost,
// which costs a search again but never a wrong score (every entry names its
// own position).
void remember(Solver* s, uint64_t mixed, int lower, int upper, int move, uint8_t work) {
    SolverBucket* b = findBucket(s, mixed);
    const uint32_t key = static_cast<uint32_t>(mixed);
    const SolverEntry first = loadEntry(b->entries[0]);
    const SolverEntry second = loadEntry(b->entries[1]);
    SolverEntry e = first.key == key ? first
                    : second.key == key
                        ? second
                        : SolverEntry{key, static_cast<int8_t>(lower), static_cast<int8_t>(upper), 0, 0};
    if (lower > e.lower) e.lower = static_cast<int8_t>(lower);
    if (upper < e.upper) e.upper = static_cast<int8_t>(upper);
    if (move >= 0) e.move = static_cast<uint8_t>(move + 1);
    if (work > e.work) e.work = work;
    if (first.key == key) {
        storeEntry(b->entries[0], e);
    } else if (work >= first.work) {
        storeEntry(b->entries[0], e);
        storeEntry(b->entries[1], first);
    } else {
        storeEntry(b->entries[1], e);
    }
}

void startSearch(Solver* s, const SearchLimits& limits) {
    s->limits = limits;
    s->stopped = false;
    s->searchStart = s->nodes;
    s->nextCheck = s->nodes + CheckInterval;
}

// Orders the moves in cells (a set of landing cells): the table's remembered
// best move first, then by how many winning cells the move leaves the mover.
void orderMoves(const Solver* s, const Position& p, uint64_t cells, int remembered, MoveList* list) {
    for (int c : CentreFirst) {
        const uint64_t cell = cells & columnMask(c);
        if (!cell) continue;
        if (s) {
            // The child's table slot is needed soon: start reading it now,
            // so that the misses of all children overlap.
            Position child = p;
            playCell(&child, cell);
            __builtin_prefetch(findBucket(s, tableKey(child).mixed));
        }
        const int score = c == remembered ? 1000 : threatsAfter(p, cell);
        list->add(cell, score);
    }
}

// Negamax with alpha-beta on the window (alpha, beta). Returns r with: r <=
// alpha means the score is at most r, r >= beta means at least r, otherwise
// r is the score. The side to move cannot win at once (the caller checks).
int negamax(Solver* s, const Position& p, int alpha, int beta) {
    if (++s->nodes >= s->nextCheck) {
        s->nextCheck = s->nodes + CheckInterval;
        if (searchLimitsReached(s->limits, s->nodes - s->searchStart)) s->stopped = true;
    }
    if (s->stopped) return alpha;

    const uint64_t next = safeCells(p);
    if (next == 0) return minScore(p);        // the opponent wins with its next stone
    if (p.moves >= BoardCells - 2) return 0;  // nobody can win in the last two cells

    // Neither side wins with its next stone: the bounds tighten by one.
    const int lowest = -(BoardCells - 2 - p.moves) / 2;
    if (alpha < lowest) {
        alpha = lowest;
        if (alpha >= beta) return alpha;
    }
    const int highest = (BoardCells - 1 - p.moves) / 2;
    if (beta > highest) {
        beta = highest;
        if (alpha >= beta) return beta;
    }

    const TableKey key = tableKey(p);
    const uint64_t mixed = key.mixed;
    int remembered = -1;
    SolverEntry e;
    if (lookUp(s, mixed, &e)) {
        if (e.lower > alpha) {
            alpha = e.lower;
            if (alpha >= beta) return alpha;
        }
        if (e.upper < beta) {
            beta = e.upper;
            if (alpha >= beta) return beta;
        }
        remembered = canonicalColumn(e.move - 1, key.mirrored);
    }
    const uint64_t startNodes = s->nodes;

    MoveList moves;
    orderMoves(s, p, next, remembered, &moves);
    for (int i = 0; i < moves.count; i++) {
        Position child = p;
        playCell(&child, moves.cells[i]);
        const int v = -negamax(s, child, -beta, -alpha);
        if (s->stopped) return alpha;
        if (v >= beta) {
            remember(s, mixed, v, highest, canonicalColumn(cellColumn(moves.cells[i]), key.mirrored),
                     workOf(s->nodes - startNodes));
            return v;
        }
        if (v > alpha) alpha = v;
    }
    remember(s, mixed, lowest, alpha, -1, workOf(s->nodes - startNodes));
    return alpha;
}

// The score when the side to move can win at once or the board is full;
// false when a search is needed.
bool settledScore(const Position& p, int* score) {
    if (p.moves >= BoardCells) {
        *score = 0;
        return true;
    }
    if (canWinNow(p)) {
        *score = maxScore(p);
        return true;
    }
    return false;
}

}  // namespace

bool searchLimitsReached(const SearchLimits& limits, uint64_t nodes) {
    if (limits.cancel && limits.cancel->load(std::memory_order_relaxed)) return true;
    if (limits.nodeBudget && nodes >= limits.nodeBudget) return true;
    return limits.deadline != SolverClock::time_point::max() && SolverClock::now() >= limits.deadline;
}

void initSolver(Solver* solver, size_t tableBytes) {
    int bits = MinIndexBits;
    while (bits < KeyBits && (sizeof(SolverBucket) << (bits + 1)) <= tableBytes) bits++;
    solver->indexBits = bits;
    // Every search step reads one random slot: on 4 KB pages nearly every
    // read also misses the address cache. Large pages, where the system
    // grants them, halve the solver's time.
    constexpr size_t LargePage = size_t{2} << 20;
    const size_t bytes = sizeof(SolverBucket) << bits;
    const size_t alignment = bytes >= LargePage ? LargePage : alignof(SolverBucket);
    void* memory = ::operator new[](bytes, std::align_val_t{alignment});
#ifdef __linux__
    if (alignment == LargePage) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    solver->table = std::shared_ptr<SolverBucket>(static_cast<SolverBucket*>(memory), [alignment](SolverBucket* table) {
        ::operator delete[](table, std::align_val_t{alignment});
    });
    clearSolverTable(solver);
    solver->nodes = 0;
    solver->stopped = false;
}

void clearSolverTable(Solver* solver) {
    std::fill(solver->table.get(), solver->table.get() + (size_t{1} << solver->indexBits), SolverBucket{});
}

void shareSolverTable(Solver* solver, const Solver& from) {
    solver->table = from.table;
    solver->indexBits = from.indexBits;
    solver->nodes = 0;
    solver->stopped = false;
}

SolveResult solveWithin(Solver* solver, const Position& p, int lower, int upper, const SearchLimits& limits) {
    SolveResult result;
    if (settledScore(p, &result.score)) {
        result.finished = true;
        return result;
    }
    startSearch(solver, limits);
    int min = std::max(lower, minScore(p)), max = std::min(upper, maxScore(p));
    while (min < max) {
        // Halve the range with null-window tests; try scores nearer zero
        // first, whose tests end sooner.
        int mid = min + (max - min) / 2;
        if (mid <= 0 && min / 2 < mid) mid = min / 2;
        else if (mid >= 0 && max / 2 > mid) mid = max / 2;
        const int r = negamax(solver, p, mid, mid + 1);
        if (solver->stopped) return result;
        if (r <= mid) max = r;
        else min = r;
    }
    result.score = min;
    result.finished = true;
    return result;
}

ScoreRange outcomeScoreRange(const Position& p, int outcome) {
    if (outcome > 0) return ScoreRange{1, maxScore(p)};
    if (outcome < 0) return ScoreRange{minScore(p), -1};
    return ScoreRange{0, 0};
}

SolveResult solvePosition(Solver* solver, const Position& p, const SearchLimits& limits) {
    return solveWithin(solver, p, minScore(p), maxScore(p), limits);
}

SolveResult solveOutcome(Solver* solver, const Position& p, const SearchLimits& limits) {
    SolveResult result;
    if (settledScore(p, &result.score)) {
        result.score = result.score > 0 ? 1 : 0;
        result.finished = true;
        return result;
    }
    startSearch(solver, limits);
    const int r = negamax(solver, p, -1, 1);
    if (solver->stopped) return result;
    result.score = r > 0 ? 1 : r < 0 ? -1 : 0;
    result.finished = true;
    return result;
}

MoveTest testMove(Solver* solver, const Position& p, int column, int target, const SearchLimits& limits) {
    MoveTest test;
    Position child = p;
    if (isWinningColumn(p, column)) {
        test.reaches = maxScore(p) >= target;
        test.finished = true;
        return test;
    }
    playColumn(&child, column);
    // The move reaches target when the opponent's score after it is at most -target.
    int score = 0;
    if (settledScore(child, &score)) {
        test.reaches = -score >= target;
        test.finished = true;
        return test;
    }
    startSearch(solver, limits);
    const int r = negamax(solver, child, -target, -target + 1);
    if (solver->stopped) return test;
    test.reaches = r <= -target;
    test.finished = true;
    return test;
}

ColumnOrder orderColumns(const Position& p) {
    ColumnOrder order;
    uint64_t cells = moverWinningCells(p) & possibleCells(p);
    if (!cells) cells = safeCells(p);
    if (!cells) cells = possibleCells(p);
    MoveList moves;
    orderMoves(nullptr, p, cells, -1, &moves);
    for (int i = 0; i < moves.count; i++) order.columns[order.count++] = cellColumn(moves.cells[i]);
    return order;
}

PositionAnalysis analyseWithScore(Solver* solver, const Position& p, int score, const SearchLimits& limits) {
    PositionAnalysis a;
    a.score = score;
    for (int c = 0; c < BoardColumns; c++) {
        if (!canPlayColumn(p, c)) continue;
        const MoveTest t = testMove(solver, p, c, score, limits);
        if (!t.finished) return a;
        if (t.reaches) a.bestColumns |= static_cast<uint8_t>(1u << c);
    }
    a.finished = true;
    return a;
}

PositionAnalysis analysePosition(Solver* solver, const Position& p, const SearchLimits& limits) {
    const SolveResult r = solvePosition(solver, p, limits);
    if (!r.finished) return PositionAnalysis{};
    return analyseWithScore(solver, p, r.score, limits);
}
