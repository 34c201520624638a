// The game as the solver sees it: for a position, the score a coin in each
// column leads to (its column scores: the numbers rowdrop-solve prints for
// each child), and the score of a position, worked out on threads of their
// own so that nobody waits for the solver. Scores come from the opening books where they hold
// them and from the solver otherwise; the solver's table and every score
// found are kept from one position to the next, so later positions reuse
// earlier work. Engine-free.
//
// Ownership and threads: the owner makes an Analyser and only the owner's
// thread calls the functions below; none of them waits for a search (each
// takes a lock the threads hold only between two searches). The threads are
// started by the first wish and share their state with the Analyser: letting
// the Analyser go cancels the searches under way, and the threads end and
// free what they used on their own. The threads share one solver's table
// and work out different columns at the same time, so that the slowest
// column, not the sum of all seven, sets how long a position's column scores
// take; a thread with nothing wished left to do works ahead on the column
// scores one move on, which the player's next move will want.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "rules/position.h"

// The solver's table: large, since the analysis follows a whole game and
// early positions profit from every entry kept.
constexpr size_t AnalyserTableBytes = size_t{64} << 20;

// What is known of one column of a position.
enum ColumnScoreState : uint8_t {
    ColumnScoreFull,     // the column is full: no coin can go there
    ColumnScorePending,  // not worked out yet
    ColumnScoreKnown,    // the score is known
};

// A position's column scores, shown under the board: for each column, the
// score of the position a coin there leads to, for the side to move now (see solver.h: positive wins, the
// larger the sooner; 0 draws; negative loses).
struct ColumnScores {
    ColumnScoreState states[BoardColumns] = {};  // one per column, 0 = leftmost
    int scores[BoardColumns] = {};               // meaningful where the state is ColumnScoreKnown
};
// Every column is known or full.
bool columnScoresComplete(const ColumnScores& columns);
// The columns (bit 1 << column) whose known score is the best known one; 0
// when none is known.
uint8_t bestColumnsKnown(const ColumnScores& columns);

// What to work out for a position: its column scores, or only its own score
// (faster when the books do not hold it).
enum AnalysisKind : uint8_t { AnalysisColumns, AnalysisScore };
struct AnalysisWish {
    Position position;  // whose game is not over
    AnalysisKind kind = AnalysisColumns;
};
// How many wishes are kept at once.
constexpr int AnalysisWishMax = 4;

struct AnalyserShared;  // what the threads share with their Analyser (analyser.cpp)

// At most this many threads work for one Analyser.
constexpr int AnalyserThreadsMax = 4;
// How many threads an Analyser starts unless told otherwise: one per
// logical processor, up to AnalyserThreadsMax (the frames need little).
int defaultAnalyserThreads();

// The threads work ahead only from positions with at least this many
// coins: the column scores one move on from earlier ones are off the books,
// minutes of every processor for positions the game may never reach.
constexpr int WorkAheadFromCoins = 5;

// Letting an Analyser go drops its work (the destructor does not wait).
struct Analyser {
    size_t tableBytes = AnalyserTableBytes;  // the table the threads share
    int threads = defaultAnalyserThreads();  // how many the first wish starts (1 to AnalyserThreadsMax)
    // Whenever every search the wishes need is done or taken by another
    // thread, the idle threads work out the column scores one move on from
    // the first column scores wished for, the best moves first (set before
    // the first wish): while the player thinks, the next ones get done.
    bool workAhead = true;
    std::shared_ptr<AnalyserShared> shared;  // made by the first wish

    Analyser() = default;
    Analyser(const Analyser&) = delete;
    Analyser& operator=(const Analyser&) = delete;
    ~Analyser();
};

// What the threads are to work out, most needed first (at most
// AnalysisWishMax; more are ignored). Replaces the earlier wishes: a
// search under way is dropped when its position is no longer wished for,
// and no wishes (count 0) leave the threads idle. Wishing for the same again
// costs a comparison, so the owner may wish every frame.
void wishAnalysis(Analyser* analyser, const AnalysisWish* wishes, int count);

// What is known now of position's column scores: from the books, and from
// what the threads worked out for this or any earlier wish.
ColumnScores columnScoresNow(Analyser* analyser, const Position& position);
// The score of position, when known now.
bool positionScoreNow(Analyser* analyser, const Position& position, int* score);

// Whether a thread is searching (false once every wish, and the work ahead,
// is worked out, or while there are no wishes).
bool analyserWorking(const Analyser* analyser);
// Positions the threads' solvers have searched so far: it grows only while a
// thread works.
uint64_t analyserSearched(const Analyser* analyser);

// How many analyser threads are still running in the process, those of
// Analysers let go included: for tests and a clean exit.
int runningAnalysers();
