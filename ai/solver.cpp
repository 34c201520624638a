#include "ai/solver.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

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

// What the table remembers of one position, 8 bytes, read and written as
// one.
struct alignas(8) TableEntry {
    uint32_t key = 0;     // low bits of the position's mixed key
    int8_t lower = -128;  // the score is at least this (an empty slot bounds nothing)
    int8_t upper = 127;   // the score is at most this
    uint8_t move = 0;     // column + 1 of the move that proved lower, 0 when none
    uint8_t work = 0;     // how long the search took: bits of its count of positions
};

// Two entries in one slot of the table: the first keeps the position that
// cost the most to search, the second the latest.
struct alignas(16) TableBucket {
    TableEntry entries[2];
};

static_assert(std::atomic_ref<TableEntry>::is_always_lock_free);

// Other solvers may share the table: an entry is only ever loaded and stored
// whole (on this machine, one plain 8-byte move each).
TableEntry loadEntry(TableEntry& e) { return std::atomic_ref<TableEntry>(e).load(std::memory_order_relaxed); }
void storeEntry(TableEntry& e, const TableEntry& value) {
    std::atomic_ref<TableEntry>(e).store(value, std::memory_order_relaxed);
}

// Bits of a count of positions (0 for none): the cost of a search, coarsely.
uint8_t workOf(uint64_t nodes) { return static_cast<uint8_t>(64 - __builtin_clzll(nodes | 1)); }

}  // namespace

struct SolverTable {
    TableBucket* buckets = nullptr;  // 2^indexBits of them
    int indexBits = 0;               // log2 of the table's size in buckets
    size_t alignment = 0;            // what the buckets were allocated with

    SolverTable() = default;
    SolverTable(const SolverTable&) = delete;
    SolverTable& operator=(const SolverTable&) = delete;
    ~SolverTable() { ::operator delete[](buckets, std::align_val_t{alignment}); }
};

namespace {

TableBucket* findBucket(const SolverTable& t, uint64_t mixed) { return t.buckets + (mixed >> (KeyBits - t.indexBits)); }

// What the table holds of a position: a copy, taken once, since a solver
// sharing the table may change the entry at any time.
struct TableData {
    bool found = false;  // the table holds the position; else the bounds below bound nothing
    int lower = -128;    // its score is at least this
    int upper = 127;     // and at most this
    int move = -1;       // the column of the move that proved lower, as the key sees it; -1: none
};

// Where what a search learns of the position goes: its bucket and its key
// there.
struct TableWriter {
    TableBucket* bucket = nullptr;  // the position's slot
    uint32_t key = 0;               // the position's key in it

    // Remembers new bounds (each one only when it is tighter than the one
    // remembered). The costlier searches keep the first entry of their
    // bucket; a cheaper one takes the second. The bucket is read once and
    // written back whole: a solver sharing the table may have changed it in
    // between, and then one of the two updates is lost, which costs a search
    // again but never a wrong score (every entry names its own position).
    void write(int lower, int upper, int move, uint8_t work) const {
        const TableEntry first = loadEntry(bucket->entries[0]);
        const TableEntry second = loadEntry(bucket->entries[1]);
        TableEntry e = first.key == key ? first
                       : second.key == key
                           ? second
                           : TableEntry{key, static_cast<int8_t>(lower), static_cast<int8_t>(upper), 0, 0};
        if (lower > e.lower) e.lower = static_cast<int8_t>(lower);
        if (upper < e.upper) e.upper = static_cast<int8_t>(upper);
        if (move >= 0) e.move = static_cast<uint8_t>(move + 1);
        if (work > e.work) e.work = work;
        if (first.key == key) {
            storeEntry(bucket->entries[0], e);
        } else if (work >= first.work) {
            storeEntry(bucket->entries[0], e);
            storeEntry(bucket->entries[1], first);
        } else {
            storeEntry(bucket->entries[1], e);
        }
    }
};

// A look at the table for one position: the caller's copy of what it holds,
// and the writer for what the search then learns.
struct TableProbe {
    TableData data;      // what the table held when it was looked at
    TableWriter writer;  // where the search's findings go
};
TableProbe probeTable(const SolverTable& t, uint64_t mixed) {
    TableProbe probe;
    probe.writer = TableWriter{findBucket(t, mixed), static_cast<uint32_t>(mixed)};
    for (TableEntry& slot : probe.writer.bucket->entries) {
        const TableEntry e = loadEntry(slot);
        if (e.key != probe.writer.key) continue;
        probe.data = TableData{true, e.lower, e.upper, e.move - 1};
        break;
    }
    return probe;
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
            __builtin_prefetch(findBucket(*s->table, tableKey(child).mixed));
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
    if (next == 0) return minScore(p);        // the opponent wins with its next coin
    if (p.moves >= BoardCells - 2) return 0;  // nobody can win in the last two cells

    // Neither side wins with its next coin: the bounds tighten by one.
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
    const TableProbe probe = probeTable(*s->table, key.mixed);
    int remembered = -1;
    if (probe.data.found) {
        if (probe.data.lower > alpha) {
            alpha = probe.data.lower;
            if (alpha >= beta) return alpha;
        }
        if (probe.data.upper < beta) {
            beta = probe.data.upper;
            if (alpha >= beta) return beta;
        }
        remembered = canonicalColumn(probe.data.move, key.mirrored);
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
            probe.writer.write(v, highest, canonicalColumn(cellColumn(moves.cells[i]), key.mirrored),
                               workOf(s->nodes - startNodes));
            return v;
        }
        if (v > alpha) alpha = v;
    }
    probe.writer.write(lowest, alpha, -1, workOf(s->nodes - startNodes));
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
    auto table = std::make_shared<SolverTable>();
    int bits = MinIndexBits;
    while (bits < KeyBits && (sizeof(TableBucket) << (bits + 1)) <= tableBytes) bits++;
    table->indexBits = bits;
    // Every search step reads one random slot: on 4 KB pages nearly every
    // read also misses the address cache. Large pages, where the system
    // grants them, halve the solver's time.
    constexpr size_t LargePage = size_t{2} << 20;
    const size_t bytes = sizeof(TableBucket) << bits;
    table->alignment = bytes >= LargePage ? LargePage : alignof(TableBucket);
    void* memory = ::operator new[](bytes, std::align_val_t{table->alignment});
#ifdef __linux__
    if (table->alignment == LargePage) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    table->buckets = static_cast<TableBucket*>(memory);
    solver->table = std::move(table);
    clearSolverTable(solver);
    solver->nodes = 0;
    solver->stopped = false;
}

void clearSolverTable(Solver* solver) {
    SolverTable& t = *solver->table;
    std::fill(t.buckets, t.buckets + (size_t{1} << t.indexBits), TableBucket{});
}

void shareSolverTable(Solver* solver, const Solver& from) {
    solver->table = from.table;
    solver->nodes = 0;
    solver->stopped = false;
}

bool solverHasTable(const Solver& solver) { return solver.table != nullptr; }

size_t solverTableBytes(const Solver& solver) {
    return solver.table ? sizeof(TableBucket) << solver.table->indexBits : 0;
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
