#include "ai/analyser.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "ai/opening_book.h"
#include "ai/score_book.h"
#include "ai/solver.h"

// What one of the threads is doing, for the others and the owner to see.
struct AnalyserWorker {
    std::atomic<bool> cancel{false};  // the search under way is no longer wanted
    bool working = false;             // a search is under way
    Position workingOn;               // the position it searches
    uint64_t searched = 0;            // its solver's count of positions, after its last search
};

// What the threads and their Analyser share; whichever lets go last frees
// it. Everything but the cancel flags is read and written under mutex.
struct AnalyserShared {
    std::mutex mutex;
    std::condition_variable wake;  // a new wish, a table made, or quit
    bool quit = false;             // the Analyser is gone
    AnalysisWish wishes[AnalysisWishMax];
    int wishCount = 0;
    AnalyserWorker workers[AnalyserThreadsMax];
    int threads = 0;        // how many were started
    size_t tableBytes = 0;  // for the table the threads share
    Solver table;           // holds the shared table once a thread has made it
    bool makingTable = false;
    bool workAhead = false;  // see Analyser::workAhead
    // Every score known, by the position's canonical key (a position and
    // its mirror image score alike).
    std::unordered_map<uint64_t, int8_t> scores;
};

namespace {

// The columns in the order the threads work them out: the centre first,
// where the best moves usually are.
constexpr int WorkOrder[BoardColumns] = {3, 2, 4, 1, 5, 0, 6};

// Enough for thousands of games; past it the oldest knowledge goes at once.
constexpr size_t MaxScoresKept = size_t{1} << 20;

std::atomic<int> runningThreads{0};

bool samePosition(const Position& a, const Position& b) { return a.stones == b.stones && a.mover == b.mover; }

// The score of position from the rules (a win at once), what the threads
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
    // Only what the score book stores: a search through it is a thread's
    // work (see analyse), not the owner's.
    return lookUpScoreBook(processScoreBook(), p, score);
}

void keepScore(AnalyserShared* s, const Position& p, int score) {
    if (s->scores.size() >= MaxScoresKept) s->scores.clear();
    s->scores[canonicalKey(p).key] = static_cast<int8_t>(score);
}

ColumnScores deriveColumnScores(const AnalyserShared& s, const Position& p) {
    ColumnScores columns;
    BookMove book;
    const bool inBook = findBookMove(p, &book) && book.exact;
    for (int c = 0; c < BoardColumns; c++) {
        if (!canPlayColumn(p, c)) {
            columns.states[c] = ColumnScoreFull;
            continue;
        }
        columns.states[c] = ColumnScoreKnown;
        if (isWinningColumn(p, c)) {
            columns.scores[c] = maxScore(p);
            continue;
        }
        Position child = p;
        playColumn(&child, c);
        int score = 0;
        if (knownScore(s, child, &score)) columns.scores[c] = -score;
        else if (inBook && book.column == c) columns.scores[c] = book.score;
        else columns.states[c] = ColumnScorePending;
    }
    return columns;
}

int bestKnown(const ColumnScores& columns, int otherwise) {
    int best = otherwise;
    bool any = false;
    for (int c = 0; c < BoardColumns; c++)
        if (columns.states[c] == ColumnScoreKnown && (!any || columns.scores[c] > best)) {
            best = columns.scores[c];
            any = true;
        }
    return best;
}

// One search for a thread: the exact score of position, known to lie in
// [lower, upper].
struct ScoreSearch {
    Position position;
    int lower = 0, upper = 0;
};

// Where the score of p lies, from the books' outcome when they hold only
// that, and from the bound given.
ScoreSearch boundedSearch(const Position& p, int lower) {
    ScoreSearch search{p, std::max(lower, minScore(p)), maxScore(p)};
    BookMove move;
    if (findBookMove(p, &move) && !move.exact) {
        const ScoreRange range = outcomeScoreRange(p, move.score);
        search.lower = std::max(search.lower, range.lower);
        search.upper = std::min(search.upper, range.upper);
    }
    if (search.lower > search.upper) search.lower = search.upper;
    return search;
}

// Whether another thread searches p already.
bool taken(const AnalyserShared& s, const Position& p) {
    for (int i = 0; i < s.threads; i++)
        if (s.workers[i].working && samePosition(s.workers[i].workingOn, p)) return true;
    return false;
}

// A search for the first column of p still pending whose child no thread
// has taken. No move is better than the position: when p's score is
// known, a child's is at least its negative (lower).
bool pendingChildSearch(const AnalyserShared& s, const Position& p, const ColumnScores& columns, int lower,
                        ScoreSearch* search) {
    for (int c : WorkOrder) {
        if (columns.states[c] != ColumnScorePending) continue;
        Position child = p;
        playColumn(&child, c);
        if (taken(s, child)) continue;
        *search = boundedSearch(child, lower);
        return true;
    }
    return false;
}

// The next search the wishes need that no other thread has taken, most
// needed first; scores that follow from what is known are kept on the way.
// False when every wish is worked out or taken.
bool nextSearch(AnalyserShared* s, ScoreSearch* search) {
    for (int i = 0; i < s->wishCount; i++) {
        const AnalysisWish& wish = s->wishes[i];
        const Position& p = wish.position;
        int score = 0;
        const bool scoreKnown = knownScore(*s, p, &score);
        if (wish.kind == AnalysisScore && scoreKnown) continue;
        const ColumnScores columns = deriveColumnScores(*s, p);
        if (columnScoresComplete(columns)) {
            if (!scoreKnown) keepScore(s, p, bestKnown(columns, 0));
            continue;
        }
        if (wish.kind == AnalysisScore) {
            if (taken(*s, p)) continue;
            // At least as good as its best known move.
            *search = boundedSearch(p, bestKnown(columns, minScore(p)));
            return true;
        }
        if (pendingChildSearch(*s, p, columns, scoreKnown ? -score : -BoardCells, search)) return true;
    }
    return false;
}

// When every search the wishes need is done or taken: a search for the
// column scores one move on from the first column scores wished for (after
// the moves whose score is known), the likeliest moves (the best scores)
// first, so that the position after the next move finds its column scores
// done or under way. False when there is
// none to do, or the position is too early for it.
bool nextSearchAhead(AnalyserShared* s, ScoreSearch* search) {
    const AnalysisWish* wish = nullptr;
    for (int i = 0; i < s->wishCount && !wish; i++)
        if (s->wishes[i].kind == AnalysisColumns) wish = &s->wishes[i];
    if (!wish || wish->position.moves < WorkAheadFromCoins) return false;
    const Position& p = wish->position;
    const ColumnScores columns = deriveColumnScores(*s, p);
    // Columns not known yet go last (and are passed over below).
    auto likeliness = [&](int c) { return columns.states[c] == ColumnScoreKnown ? columns.scores[c] : INT_MIN; };
    int order[BoardColumns];
    std::copy(std::begin(WorkOrder), std::end(WorkOrder), order);
    std::stable_sort(order, order + BoardColumns, [&](int a, int b) { return likeliness(a) > likeliness(b); });
    for (int c : order) {
        // A full column, or a move that ends the game, has no column scores after it.
        if (columns.states[c] != ColumnScoreKnown || isWinningColumn(p, c)) continue;
        Position child = p;
        playColumn(&child, c);
        if (child.moves >= BoardCells) continue;
        // The child's score is -columns.scores[c].
        if (pendingChildSearch(*s, child, deriveColumnScores(*s, child), columns.scores[c], search)) return true;
    }
    return false;
}

// Gives solver the table the threads share, making it if no thread has:
// outside the lock, since clearing it takes a while and the owner's calls
// must not wait. False when quit came meanwhile.
bool joinTable(AnalyserShared* s, Solver* solver, std::unique_lock<std::mutex>& lock) {
    s->wake.wait(lock, [&] { return s->quit || !s->makingTable; });
    if (s->quit) return false;
    if (!solverHasTable(s->table)) {
        s->makingTable = true;
        lock.unlock();
        Solver made;
        initSolver(&made, s->tableBytes);
        lock.lock();
        s->table = std::move(made);
        s->makingTable = false;
        s->wake.notify_all();
    }
    shareSolverTable(solver, s->table);
    return !s->quit;
}

void analyse(const std::shared_ptr<AnalyserShared>& s, int self) {
    Solver solver;
    AnalyserWorker& me = s->workers[self];
    std::unique_lock<std::mutex> lock(s->mutex);
    for (;;) {
        ScoreSearch search;
        s->wake.wait(lock, [&] {
            return s->quit || nextSearch(s.get(), &search) || (s->workAhead && nextSearchAhead(s.get(), &search));
        });
        if (s->quit) break;
        // The score book answers in microseconds where it holds the
        // positions the search needs: no table is wanted for that.
        int booked = 0;
        if (scoreFromBook(processScoreBook(), search.position, &booked)) {
            keepScore(s.get(), search.position, booked);
            s->wake.notify_all();
            continue;
        }
        if (!solverHasTable(solver)) {
            // Another thread may take the search meanwhile: look again.
            if (!joinTable(s.get(), &solver, lock)) break;
            continue;
        }
        me.working = true;
        me.workingOn = search.position;
        me.cancel.store(false, std::memory_order_relaxed);
        lock.unlock();

        SearchLimits limits;
        limits.cancel = &me.cancel;
        const SolveResult r = solveWithin(&solver, search.position, search.lower, search.upper, limits);

        lock.lock();
        me.working = false;
        me.searched = solver.nodes;
        if (r.finished) {
            keepScore(s.get(), search.position, r.score);
            // A score may settle what another thread works on, or free a
            // thread that found everything taken.
            s->wake.notify_all();
        }
    }
}

}  // namespace

bool columnScoresComplete(const ColumnScores& columns) {
    for (ColumnScoreState state : columns.states)
        if (state == ColumnScorePending) return false;
    return true;
}

uint8_t bestColumnsKnown(const ColumnScores& columns) {
    const int best = bestKnown(columns, 0);
    uint8_t mask = 0;
    for (int c = 0; c < BoardColumns; c++)
        if (columns.states[c] == ColumnScoreKnown && columns.scores[c] == best) mask |= static_cast<uint8_t>(1u << c);
    return mask;
}

Analyser::~Analyser() {
    if (!shared) return;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->quit = true;
        for (AnalyserWorker& w : shared->workers) w.cancel.store(true, std::memory_order_relaxed);
    }
    shared->wake.notify_all();
}

// Whether p is one move on from parent.
static bool followsFrom(const Position& parent, const Position& p) {
    if (parent.moves + 1 != p.moves) return false;
    for (int c = 0; c < BoardColumns; c++) {
        if (!canPlayColumn(parent, c)) continue;
        Position child = parent;
        playColumn(&child, c);
        if (samePosition(child, p)) return true;
    }
    return false;
}

// Whether a search of p still serves a wish: p is wished for, or is a
// child of a position whose column scores are, or (working ahead) a
// grandchild.
static bool wished(const AnalyserShared& s, const Position& p) {
    for (int i = 0; i < s.wishCount; i++) {
        const AnalysisWish& wish = s.wishes[i];
        if (samePosition(wish.position, p)) return true;
        if (wish.kind != AnalysisColumns) continue;
        if (followsFrom(wish.position, p)) return true;
        if (!s.workAhead || wish.position.moves + 2 != p.moves) continue;
        for (int c = 0; c < BoardColumns; c++) {
            if (!canPlayColumn(wish.position, c)) continue;
            Position child = wish.position;
            playColumn(&child, c);
            if (followsFrom(child, p)) return true;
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
        shared->workAhead = analyser->workAhead;
        analyser->shared = shared;
        const int threads = std::clamp(analyser->threads, 1, AnalyserThreadsMax);
        for (int i = 0; i < threads; i++) {
            // Counted before it starts, so that a thread cannot end before
            // it is counted; the table is shared, so only the first thread
            // that searches makes it.
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->threads = i + 1;
            }
            runningThreads++;
            try {
                std::thread([shared, i]() mutable {
                    analyse(shared, i);
                    shared.reset();
                    runningThreads--;
                }).detach();
            } catch (const std::system_error&) {
                // No more threads to be had: those running do the work (with
                // none, the scores the books hold still show).
                runningThreads--;
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->threads = i;
                break;
            }
        }
    }
    AnalyserShared& s = *analyser->shared;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (sameWishes(s, wishes, count)) return;
        std::copy(wishes, wishes + count, s.wishes);
        s.wishCount = count;
        for (int i = 0; i < s.threads; i++) {
            AnalyserWorker& w = s.workers[i];
            if (w.working && !wished(s, w.workingOn)) w.cancel.store(true, std::memory_order_relaxed);
        }
    }
    s.wake.notify_all();
}

ColumnScores columnScoresNow(Analyser* analyser, const Position& position) {
    if (!analyser->shared) {
        static const AnalyserShared nothing;
        return deriveColumnScores(nothing, position);
    }
    std::lock_guard<std::mutex> lock(analyser->shared->mutex);
    return deriveColumnScores(*analyser->shared, position);
}

bool positionScoreNow(Analyser* analyser, const Position& position, int* score) {
    ColumnScores columns;
    bool known = false;
    if (!analyser->shared) {
        static const AnalyserShared nothing;
        known = knownScore(nothing, position, score);
        if (!known) columns = deriveColumnScores(nothing, position);
    } else {
        std::lock_guard<std::mutex> lock(analyser->shared->mutex);
        known = knownScore(*analyser->shared, position, score);
        if (!known) columns = deriveColumnScores(*analyser->shared, position);
    }
    if (known) return true;
    if (!columnScoresComplete(columns)) return false;
    *score = bestKnown(columns, 0);
    return true;
}

bool analyserWorking(const Analyser* analyser) {
    if (!analyser->shared) return false;
    std::lock_guard<std::mutex> lock(analyser->shared->mutex);
    const AnalyserShared& s = *analyser->shared;
    for (int i = 0; i < s.threads; i++)
        if (s.workers[i].working) return true;
    return false;
}

uint64_t analyserSearched(const Analyser* analyser) {
    if (!analyser->shared) return 0;
    std::lock_guard<std::mutex> lock(analyser->shared->mutex);
    const AnalyserShared& s = *analyser->shared;
    uint64_t searched = 0;
    for (int i = 0; i < s.threads; i++) searched += s.workers[i].searched;
    return searched;
}

int runningAnalysers() { return runningThreads.load(); }

int defaultAnalyserThreads() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, AnalyserThreadsMax);
}
