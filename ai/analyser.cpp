#include "ai/analyser.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "ai/opening_book.h"
#include "ai/solver.h"

// What the thread and its Analyser share; whichever lets go last frees it.
// Everything but cancel is read and written under mutex.
struct AnalyserShared {
    std::mutex mutex;
    std::condition_variable wake;     // a new wish, or quit
    std::atomic<bool> cancel{false};  // the search under way is no longer wanted
    bool quit = false;                // the Analyser is gone
    AnalysisWish wishes[AnalysisWishMax];
    int wishCount = 0;
    bool working = false;   // a search is under way
    Position workingOn;     // the position it searches
    uint64_t searched = 0;  // the solver's count of positions, after the last search
    size_t tableBytes = 0;  // for the thread's Solver
    // Every score known, by the position's canonical key (a position and
    // its mirror image score alike).
    std::unordered_map<uint64_t, int8_t> scores;
};

namespace {

// The columns in the order the thread works them out: the centre first,
// where the best moves usually are.
constexpr int RowOrder[BoardColumns] = {3, 2, 4, 1, 5, 0, 6};

// Enough for thousands of games; past it the oldest knowledge goes at once.
constexpr size_t MaxScoresKept = size_t{1} << 20;

std::atomic<int> runningThreads{0};

bool samePosition(const Position& a, const Position& b) { return a.stones == b.stones && a.mover == b.mover; }

// The score of position from the rules (a win at once), what the thread
// found or what the books hold exactly.
bool knownScore(const AnalyserShared& s, const Position& p, int* score) {
    // A win at once is the best there is.
    if (canWinNow(p)) {
        *score = maxScore(p);
        return true;
    }
    const auto it = s.scores.find(canonicalKey(p).key);
    if (it != s.scores.end()) {
        *score = it->second;
        return true;
    }
    BookMove move;
    if (findBookMove(p, &move) && move.exact) {
        *score = move.score;
        return true;
    }
    return false;
}

void keepScore(AnalyserShared* s, const Position& p, int score) {
    if (s->scores.size() >= MaxScoresKept) s->scores.clear();
    s->scores[canonicalKey(p).key] = static_cast<int8_t>(score);
}

ColumnScores deriveRow(const AnalyserShared& s, const Position& p) {
    ColumnScores row;
    BookMove book;
    const bool inBook = findBookMove(p, &book) && book.exact;
    for (int c = 0; c < BoardColumns; c++) {
        if (!canPlayColumn(p, c)) {
            row.states[c] = ColumnScoreFull;
            continue;
        }
        row.states[c] = ColumnScoreKnown;
        if (isWinningColumn(p, c)) {
            row.scores[c] = maxScore(p);
            continue;
        }
        Position child = p;
        playColumn(&child, c);
        int score = 0;
        if (knownScore(s, child, &score)) row.scores[c] = -score;
        else if (inBook && book.column == c) row.scores[c] = book.score;
        else row.states[c] = ColumnScorePending;
    }
    return row;
}

int bestKnown(const ColumnScores& row, int otherwise) {
    int best = otherwise;
    bool any = false;
    for (int c = 0; c < BoardColumns; c++)
        if (row.states[c] == ColumnScoreKnown && (!any || row.scores[c] > best)) {
            best = row.scores[c];
            any = true;
        }
    return best;
}

// One search for the thread: the exact score of position, known to lie in
// [lower, upper].
struct Search {
    Position position;
    int lower = 0, upper = 0;
};

// Where the score of p lies, from the books' outcome when they hold only
// that, and from the bound given.
Search boundedSearch(const Position& p, int lower) {
    Search search{p, std::max(lower, minScore(p)), maxScore(p)};
    BookMove move;
    if (findBookMove(p, &move) && !move.exact) {
        const ScoreRange range = outcomeScoreRange(p, move.score);
        search.lower = std::max(search.lower, range.lower);
        search.upper = std::min(search.upper, range.upper);
    }
    if (search.lower > search.upper) search.lower = search.upper;
    return search;
}

// The next search the wishes need, most needed first; scores that follow
// from what is known are kept on the way. False when every wish is worked
// out.
bool nextSearch(AnalyserShared* s, Search* search) {
    for (int i = 0; i < s->wishCount; i++) {
        const AnalysisWish& wish = s->wishes[i];
        const Position& p = wish.position;
        int score = 0;
        const bool scoreKnown = knownScore(*s, p, &score);
        if (wish.kind == AnalysisScore && scoreKnown) continue;
        const ColumnScores row = deriveRow(*s, p);
        if (columnScoresComplete(row)) {
            if (!scoreKnown) keepScore(s, p, bestKnown(row, 0));
            continue;
        }
        if (wish.kind == AnalysisScore) {
            // At least as good as its best known move.
            *search = boundedSearch(p, bestKnown(row, minScore(p)));
            return true;
        }
        for (int c : RowOrder) {
            if (row.states[c] != ColumnScorePending) continue;
            Position child = p;
            playColumn(&child, c);
            // No move is better than the position: the child's score is at
            // least the negative of the position's.
            *search = boundedSearch(child, scoreKnown ? -score : minScore(child));
            return true;
        }
    }
    return false;
}

void analyse(const std::shared_ptr<AnalyserShared>& s) {
    std::unique_ptr<Solver> solver;
    std::unique_lock<std::mutex> lock(s->mutex);
    for (;;) {
        Search search;
        s->wake.wait(lock, [&] { return s->quit || nextSearch(s.get(), &search); });
        if (s->quit) break;
        s->working = true;
        s->workingOn = search.position;
        s->cancel.store(false, std::memory_order_relaxed);
        lock.unlock();

        if (!solver) {
            solver = std::make_unique<Solver>();
            initSolver(solver.get(), s->tableBytes);
        }
        SearchLimits limits;
        limits.cancel = &s->cancel;
        const SolveResult r = solveWithin(solver.get(), search.position, search.lower, search.upper, limits);

        lock.lock();
        s->working = false;
        s->searched = solver->nodes;
        if (r.finished) keepScore(s.get(), search.position, r.score);
    }
}

}  // namespace

bool columnScoresComplete(const ColumnScores& row) {
    for (ColumnScoreState state : row.states)
        if (state == ColumnScorePending) return false;
    return true;
}

uint8_t bestColumnsKnown(const ColumnScores& row) {
    const int best = bestKnown(row, 0);
    uint8_t columns = 0;
    for (int c = 0; c < BoardColumns; c++)
        if (row.states[c] == ColumnScoreKnown && row.scores[c] == best) columns |= static_cast<uint8_t>(1u << c);
    return columns;
}

Analyser::~Analyser() {
    if (!shared) return;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->quit = true;
        shared->cancel.store(true, std::memory_order_relaxed);
    }
    shared->wake.notify_all();
}

// Whether a search of p still serves a wish: p is wished for, or is a
// child of a position whose row is.
static bool wished(const AnalyserShared& s, const Position& p) {
    for (int i = 0; i < s.wishCount; i++) {
        const AnalysisWish& wish = s.wishes[i];
        if (samePosition(wish.position, p)) return true;
        if (wish.kind != AnalysisRow || wish.position.moves + 1 != p.moves) continue;
        for (int c = 0; c < BoardColumns; c++) {
            if (!canPlayColumn(wish.position, c)) continue;
            Position child = wish.position;
            playColumn(&child, c);
            if (samePosition(child, p)) return true;
        }
    }
    return false;
}

static bool sameWishes(const AnalyserShared& s, const AnalysisWish* wishes, int count) {
    if (count != s.wishCount) return false;
    for (int i = 0; i < count; i++)
        if (wishes[i].kind != s.wishes[i].kind || !samePosition(wishes[i].position, s.wishes[i].position)) return false;
    return true;
}

void wishAnalysis(Analyser* analyser, const AnalysisWish* wishes, int count) {
    count = std::clamp(count, 0, AnalysisWishMax);
    if (!analyser->shared) {
        if (count == 0) return;
        auto shared = std::make_shared<AnalyserShared>();
        shared->tableBytes = analyser->tableBytes;
        analyser->shared = shared;
        runningThreads++;
        try {
            std::thread([shared]() mutable {
                analyse(shared);
                shared.reset();
                runningThreads--;
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: the scores the books hold still show.
            runningThreads--;
        }
    }
    AnalyserShared& s = *analyser->shared;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (sameWishes(s, wishes, count)) return;
        std::copy(wishes, wishes + count, s.wishes);
        s.wishCount = count;
        if (s.working && !wished(s, s.workingOn)) s.cancel.store(true, std::memory_order_relaxed);
    }
    s.wake.notify_all();
}

ColumnScores columnScoresNow(Analyser* analyser, const Position& position) {
    if (!analyser->shared) {
        static const AnalyserShared nothing;
        return deriveRow(nothing, position);
    }
    std::lock_guard<std::mutex> lock(analyser->shared->mutex);
    return deriveRow(*analyser->shared, position);
}

bool positionScoreNow(Analyser* analyser, const Position& position, int* score) {
    ColumnScores row;
    bool known = false;
    if (!analyser->shared) {
        static const AnalyserShared nothing;
        known = knownScore(nothing, position, score);
        if (!known) row = deriveRow(nothing, position);
    } else {
        std::lock_guard<std::mutex> lock(analyser->shared->mutex);
        known = knownScore(*analyser->shared, position, score);
        if (!known) row = deriveRow(*analyser->shared, position);
    }
    if (known) return true;
    if (!columnScoresComplete(row)) return false;
    *score = bestKnown(row, 0);
    return true;
}

bool analyserWorking(const Analyser* analyser) {
    if (!analyser->shared) return false;
    std::lock_guard<std::mutex> lock(analyser->shared->mutex);
    return analyser->shared->working;
}

uint64_t analyserSearched(const Analyser* analyser) {
    if (!analyser->shared) return 0;
    std::lock_guard<std::mutex> lock(analyser->shared->mutex);
    return analyser->shared->searched;
}

int runningAnalysers() { return runningThreads.load(); }
