// rowdrop-book: works out the opening book of blue's replies (or, with
// --red, red's) with the solver and writes it as ai/opening_book_data.inc
// (ai/opening_book_red_data.inc); with --scores, the shards of the score
// book (score_work.h). Resumable: it appends, and a restart skips every
// position already written.
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ai/heuristic_search.h"
#include "ai/score_book.h"
#include "ai/solver.h"
#include "rules/position.h"
#include "tools/book/score_assemble.h"
#include "tools/book/score_work.h"

namespace {

// Goes to standard output for --help and to standard error when no FILE is given. The defaults
// quoted in it are written out by hand, so a change to Options has to be repeated here.
const char* const Usage =
    "Usage: rowdrop-book [options] FILE\n"
    "Works out blue's replies for the opening book with the solver and appends\n"
    "them to FILE (ai/opening_book_data.inc), one line per position:\n"
    "  {\"columns played\", reply column, score, exact},\n"
    "The book holds every position with up to --depth coins that red can reach\n"
    "against a blue following the book, mirror images once, and beyond that\n"
    "depth every such position that the computer would be slow to solve\n"
    "during a game, and what follows it. With --red it holds red's replies\n"
    "instead (ai/opening_book_red_data.inc): the empty board and every position\n"
    "that blue can reach against a red following the book, by the same rules.\n"
    "\n"
    "Resumable: positions already in FILE are skipped, and the positions found\n"
    "quick to solve live are remembered in FILE.work, so an interrupted run\n"
    "(Ctrl-C, a reboot) goes on where it stopped. FILE.work also keeps the\n"
    "processor time spent on each position (see --summary).\n"
    "\n"
    "  --red              red's replies instead of blue's\n"
    "  --depth D          every position with up to D coins (default 7)\n"
    "  --live-limit N     beyond the depth, a position goes into the book when\n"
    "                     solving it live as the computer does (outcome, exact\n"
    "                     score and best move, from a fresh 16 MB table) visits\n"
    "                     more than N positions (default 1000000; 0: never)\n"
    "  --exact-limit N    when the exact score takes more than N positions\n"
    "                     (default 0: no limit), the reply keeps the outcome only\n"
    "  --table-mb M       size of the solver's table in MB (default 2048)\n"
    "  --from MOVES       only the positions that follow MOVES (an even number of\n"
    "                     columns played, red to move; with --red, MOVES and\n"
    "                     what follows it), for trials and tests\n"
    "  --summary          print what FILE and FILE.work hold, and stop\n"
    "  --help             show this text\n"
    "\n"
    "Run it at low priority on one core: nice -n 19 rowdrop-book FILE. The book\n"
    "this build compiles in, its depth, size and cost are in bench/README.md.\n"
    "\n"
    "Usage: rowdrop-book --scores DIR [options]\n"
    "Works out the score book: the exact score of every position with 12 coins\n"
    "whose game is not over and whose side to move cannot win at once, mirror\n"
    "images once, in fixed shards written into DIR (ai/score_book). A shard\n"
    "already in DIR and valid is kept, anything else is worked out again, so a\n"
    "run stopped at any moment resumes where it stopped, on any machine. Each\n"
    "shard is checked before it is written: a sample of its positions is solved\n"
    "again from an empty table.\n"
    "\n"
    "  --threads N        solving threads sharing the table (default: one per\n"
    "                     processor)\n"
    "  --table-mb M       the shared table in MB (default 16)\n"
    "  --shards N         stop after working out N shards (default: all)\n"
    "  --check N          positions of each shard solved again (default 32)\n"
    "  --summary          say what DIR holds and what the rest will cost, and stop\n"
    "  --from MOVES       only the positions that follow MOVES (trials, tests)\n"
    "  --shard-size N     N positions to a shard (default 16384; trials, tests)\n"
    "\n"
    "Run it at low priority: nice -n 19 rowdrop-book --scores ai/score_book.\n"
    "\n"
    "Usage: rowdrop-book --assemble DIR FILE [--from MOVES] [--shard-size N]\n"
    "Makes the score book the game reads (rd/scores.book) from the shards in\n"
    "DIR: the shards' positions, and every position with up to 8 coins whose\n"
    "score follows from them. --from and --shard-size name the shards of a\n"
    "trial run.\n";

// Zero means opposite things in the two limits: liveLimit 0 keeps everything beyond the depth out
// of the book, while exactLimit 0 lets the exact solve run without a bound.
struct Options {
    int depth = 7;
    uint64_t liveLimit = 1000000;
    uint64_t exactLimit = 0;
    size_t tableMb = 2048;
    bool summary = false;
    bool red = false;  // the book of red's replies, not blue's
    std::string from;  // the position the book starts from (red to move)
    std::string file;
};

// column counts from 0 in memory and from 1 in FILE; readBookLine and run convert between the two.
struct Reply {
    int column = -1;  // in the orientation of the key the entry is stored under
    int score = 0;
    bool exact = false;
};

// Processor time rather than wall time, so a run at low priority, or one that was suspended, still
// reports what a position really cost.
double processorSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Replays the columns from the start of the game. The parse result is not looked at, so the moves
// have to be playable already.
Position positionOf(const std::string& moves) {
    Position p;
    parseMoves(moves.data(), moves.size(), &p);
    return p;
}

// Both maps use the canonical key, under which a position and its mirror image share one entry.
// loadBook fills them from the two files and run adds to them as it writes, so memory and files
// stay in step. liveNodes holds quick positions alone; a slow one is to be found in replies once
// its reply is worked out.
struct Book {
    std::map<uint64_t, Reply> replies;       // by canonical key
    std::map<uint64_t, uint64_t> liveNodes;  // positions beyond the depth checked: positions their live solve took
    double seconds = 0;                      // processor time of the positions in FILE.work
    uint64_t nodes = 0;
    FILE* out = nullptr;
    FILE* work = nullptr;
};

// Reads one line of FILE: {"4453", 6, -2, true}, (red's book begins with
// the empty board, no columns at all: {"", 4, 1, true},).
bool readBookLine(const std::string& line, std::string* moves, Reply* reply) {
    // Comment lines such as the header that run writes fail this test, which is how loadBook
    // passes over them.
    const size_t open = line.find_first_not_of(" \t");
    if (open == std::string::npos || line.compare(open, 2, "{\"") != 0) return false;
    const size_t close = line.find('"', open + 2);
    if (close == std::string::npos) return false;
    const std::string digits = line.substr(open + 2, close - open - 2);
    if (digits.find_first_not_of("1234567") != std::string::npos) return false;
    int column = 0, score = 0;
    char exact[8] = {};
    // Scans from the closing quote on. For {"4453", 6, -2, true}, this reads 6, -2 and "true", and
    // the column is stored as 5. The width of 7 leaves room in exact for the terminator.
    if (sscanf(line.c_str() + close, "\", %d, %d, %7[a-z]}", &column, &score, exact) != 3) return false;
    *moves = digits;
    reply->column = column - 1;
    reply->score = score;
    reply->exact = !strcmp(exact, "true");
    return true;
}

const char* sideName(bool red) { return red ? "red" : "blue"; }

// False when FILE holds the other side's replies: one book never mixes them.
bool loadBook(const Options& o, Book* book) {
    // A FILE that does not exist yields no lines, so a first run simply starts with an empty book.
    std::ifstream in(o.file);
    std::string line, moves;
    int lines = 0;
    while (std::getline(in, line)) {
        Reply r;
        if (!readBookLine(line, &moves, &r)) continue;
        const Position p = positionOf(moves);
        // Red moves first, so an even number of coins means red is to move. The parity must match
        // the book being built: "4453" has 4 coins and belongs to red's book.
        if ((p.moves % 2 == 0) != o.red) {
            fprintf(stderr, "rowdrop-book: %s holds %s's replies (%s), not %s's\n", o.file.c_str(), sideName(!o.red),
                    moves.c_str(), sideName(o.red));
            return false;
        }
        // FILE gives the reply as seen from the moves on its line, but the map is shared with the
        // mirror image, so the column is turned into the key's orientation before it is stored. If
        // two lines share a key, the later one stands.
        const CanonicalKey key = canonicalKey(p);
        r.column = canonicalColumn(r.column, key.mirrored);
        book->replies[key.key] = r;
        lines++;
    }
    std::ifstream work(o.file + ".work");
    while (std::getline(work, line)) {
        // "kind moves seconds nodes", one space apart; the moves may be none.
        const size_t space = line.find(' '), next = space == std::string::npos ? space : line.find(' ', space + 1);
        // With no moves the line holds two spaces in a row, as in "book  1.250 900": next is then
        // the character right after space, and the moves come out as an empty string. Splitting on
        // runs of blanks would take the seconds for the moves instead.
        double seconds = 0;
        unsigned long long nodes = 0;
        if (next == std::string::npos || sscanf(line.c_str() + next, " %lf %llu", &seconds, &nodes) != 2) continue;
        book->seconds += seconds;
        book->nodes += nodes;
        // Time and nodes are added up for each readable line, but "quick" alone is remembered as a
        // verdict. A "slow" position normally has its reply in FILE; if the run stopped before
        // that was written, the position is checked again.
        if (line.compare(0, space, "quick") == 0)
            book->liveNodes[canonicalKey(positionOf(line.substr(space + 1, next - space - 1))).key] = nodes;
    }
    fprintf(stderr, "%s: %d positions in the book, %zu found quick live; %.0f s of processor time so far\n",
            o.file.c_str(), lines, book->liveNodes.size(), book->seconds);
    return true;
}

// The first column (in the solver's order) whose move keeps target.
int firstReaching(Solver* solver, const Position& p, int target) {
    const ColumnOrder order = orderColumns(p);
    for (int i = 0; i < order.count; i++)
        if (testMove(solver, p, order.columns[i], target).reaches) return order.columns[i];
    return -1;
}

// The reply of the side to move in p, as the computer at its best would want it.
Reply workOut(Solver* solver, const Position& p, const Options& o) {
    Reply r;
    // The two cases that need no search come first. A win at once scores maxScore, and the first
    // column in the solver's order is taken as the reply.
    const uint64_t possible = possibleCells(p), wins = moverWinningCells(p) & possible;
    if (wins) {
        r.column = orderColumns(p).columns[0];
        r.score = maxScore(p);
        r.exact = true;
        return r;
    }
    // With no safe cell left, the position takes the lowest score the solver knows for it. The
    // score is exact without a search, and the reply is again the first in the solver's order.
    if (!safeCells(p)) {
        r.column = orderColumns(p).columns[0];
        r.score = minScore(p);
        r.exact = true;
        return r;
    }
    // Settles win, draw or loss first, without a limit, so there is an outcome to fall back on.
    // outcomeScoreRange then narrows the window in which the exact score is searched, and
    // exactLimit bounds that second search alone.
    const SolveResult outcome = solveOutcome(solver, p);
    SearchLimits exactLimits;
    exactLimits.nodeBudget = o.exactLimit;
    const ScoreRange range = outcomeScoreRange(p, outcome.score);
    const SolveResult exact = solveWithin(solver, p, range.lower, range.upper, exactLimits);
    if (exact.finished) {
        r.score = exact.score;
        r.exact = true;
        r.column = firstReaching(solver, p, exact.score);
        return r;
    }
    // The exact score did not fit: keep the outcome.
    r.score = outcome.score;
    // When the outcome is a win or a draw, a move that keeps it is enough. exact stays false,
    // which tells readers of the entry that the score stands for the outcome and no more.
    if (outcome.score >= 0) r.column = firstReaching(solver, p, outcome.score);
    else r.column = searchHeuristic(p, 12).column;  // lost anyway: resist as long as it can see
    return r;
}

// Whether the computer would solve p quickly during a game, as Perfect does
// it from a fresh table of a computer player's size: the outcome, the exact
// score within it, and the first move reaching that score, all within the
// limit. nodes: how many positions that took (up to the limit).
bool quickLive(Solver* live, const Position& p, const Options& o, uint64_t* nodes) {
    // Without clearing, results left from earlier positions would lower the count and make the
    // verdict depend on the order of the checks.
    clearSolverTable(live);
    const uint64_t start = live->nodes;
    // Gives each search what is left of one common limit. With a limit of 1000000 and 400000 used,
    // 600000 remain; with 1200000 used the min still leaves 1, because 0 would mean no limit at
    // all. liveLimit must not be 0 here, and run sees to that before it calls.
    auto budget = [&] {
        SearchLimits limits;
        limits.nodeBudget = o.liveLimit - std::min(o.liveLimit - 1, live->nodes - start);
        return limits;
    };
    bool quick = false;
    const SolveResult outcome = solveOutcome(live, p, budget());
    if (outcome.finished) {
        const ScoreRange range = outcomeScoreRange(p, outcome.score);
        const SolveResult exact = solveWithin(live, p, range.lower, range.upper, budget());
        const ColumnOrder order = orderColumns(p);
        // Stops at the first column that reaches the exact score, or at a test that runs out of
        // budget. Both failures, an unfinished solve and an unfinished test, leave quick false.
        for (int i = 0; exact.finished && !quick && i < order.count; i++) {
            const MoveTest t = testMove(live, p, order.columns[i], exact.score, budget());
            if (!t.finished) break;
            quick = t.reaches;
        }
    }
    *nodes = live->nodes - start;
    // The budget never falls below 1, so the searches together can pass the limit slightly while
    // each one finishes; the total therefore has to be compared once more.
    return quick && *nodes <= o.liveLimit;
}

// Flushing after each line hands it to the system at once, so a run that is killed loses the
// position in progress and not those before it.
void writeLine(FILE* f, const std::string& text) {
    fputs(text.c_str(), f);
    fflush(f);
}

// Loads what exists, then walks the game tree one round of two coins at a time, working out the
// replies that are missing. Returns 0 when done, 1 when a file cannot be opened for writing and 2
// when FILE belongs to the other side.
int run(const Options& o) {
    Book book;
    if (!loadBook(o, &book)) return 2;
    // Leaves before anything is opened for writing, so --summary creates no files and sets up no
    // solver table.
    if (o.summary) return 0;
    // Has to be tested before the fopen below, since opening for append creates the file and the
    // header would then never be written.
    const bool fresh = !std::ifstream(o.file).good();
    book.out = fopen(o.file.c_str(), "a");
    book.work = fopen((o.file + ".work").c_str(), "a");
    if (!book.out || !book.work) {
        fprintf(stderr, "rowdrop-book: cannot write %s: %s\n", o.file.c_str(), strerror(errno));
        return 1;
    }
    if (fresh && o.red)
        writeLine(book.out,
                  "// Red's replies, written by tools/book (rowdrop-book --red); bench/README.md\n"
                  "// has the command that regenerates it. One line per position:\n"
                  "// {\"columns played\", reply column, score for red, exact}.\n");
    else if (fresh)
        writeLine(book.out,
                  "// Blue's replies, written by tools/book (rowdrop-book); bench/README.md has\n"
                  "// the command that regenerates it. One line per position:\n"
                  "// {\"columns played\", reply column, score for blue, exact}.\n");

    // Two solvers, because quickLive empties its table before each check. The large table of
    // solver keeps its results from one position to the next, which is what makes neighbouring
    // positions cheap.
    Solver solver, live;
    initSolver(&solver, o.tableMb << 20);
    if (o.liveLimit) initSolver(&live, size_t{16} << 20);

    // Red's book starts at the root itself, blue's after every first move of
    // red.
    std::map<uint64_t, std::string> ply;
    const Position root = positionOf(o.from);
    // ply maps canonical keys to one line of moves that leads there.
    if (o.red && root.moves < BoardCells) ply.emplace(canonicalKey(root).key, o.from);
    for (int c = 0; !o.red && c < BoardColumns; c++) {
        // Moves that win at once are left out, since no reply follows them. From the empty board,
        // columns 5, 6 and 7 mirror 3, 2 and 1; emplace keeps the entry already there, so four
        // lines remain of seven.
        if (!canPlayColumn(root, c) || isWinningColumn(root, c)) continue;
        Position p = root;
        playColumn(&p, c);
        if (p.moves < BoardCells) ply.emplace(canonicalKey(p).key, o.from + static_cast<char>('1' + c));
    }
    // In each round all positions have the same number of coins and the book's side is to move.
    // Blue's book from the empty board goes through 1, 3, 5 and so on, red's through 0, 2, 4. It
    // ends when no position has a successor left to look at.
    for (int coins = o.red ? root.moves : root.moves + 1; !ply.empty(); coins += 2) {
        // In the order of their moves, so that neighbours share the table.
        std::vector<std::string> order;
        for (const auto& [key, moves] : ply) order.push_back(moves);
        std::sort(order.begin(), order.end());
        int added = 0, reused = 0, quick = 0;
        const double plyStart = processorSeconds();
        std::map<uint64_t, std::string> next;
        for (const std::string& moves : order) {
            const Position p = positionOf(moves);
            const CanonicalKey canonical = canonicalKey(p);
            const uint64_t key = canonical.key;
            auto found = book.replies.find(key);
            if (found == book.replies.end()) {
                // With the default depth of 7, blue's rounds up to 7 coins enter the book
                // unconditionally; from 9 coins on, a position has to prove slow first. Those
                // already in replies skip this test and are still followed further.
                if (coins > o.depth) {
                    // Checked before: its count of positions decides under this limit too.
                    const auto checked = book.liveNodes.find(key);
                    // A remembered count above the present limit falls through to workOut without
                    // a new check: 700000 nodes were quick under a limit of 1000000 but are not
                    // under 500000. The continue also leaves out whatever follows the position, so
                    // the tree is cut here.
                    if (!o.liveLimit || (checked != book.liveNodes.end() && checked->second <= o.liveLimit)) {
                        quick++;
                        continue;
                    }
                    if (checked == book.liveNodes.end()) {
                        const double t0 = processorSeconds();
                        uint64_t nodes = 0;
                        const bool isQuick = quickLive(&live, p, o, &nodes);
                        char line[128];
                        snprintf(line, sizeof line, "%s %s %.3f %llu\n", isQuick ? "quick" : "slow", moves.c_str(),
                                 processorSeconds() - t0, static_cast<unsigned long long>(nodes));
                        // Written before the long solve starts, so the time spent on the check is
                        // recorded even if the run stops during workOut.
                        writeLine(book.work, line);
                        if (isQuick) {
                            book.liveNodes[key] = nodes;
                            quick++;
                            continue;
                        }
                    }
                }
                const double t0 = processorSeconds();
                const uint64_t n0 = solver.nodes;
                // The expensive step. No limit applies to its outcome search, so one position can
                // hold up the whole run for as long as that takes.
                Reply r = workOut(&solver, p, o);
                const double took = processorSeconds() - t0;
                char line[160];
                // Written with the column as seen from moves, before the conversion below, so that
                // a line can be read on its own. loadBook makes the same conversion when it reads
                // the line back.
                snprintf(line, sizeof line, "{\"%s\", %d, %d, %s},\n", moves.c_str(), r.column + 1, r.score,
                         r.exact ? "true" : "false");
                writeLine(book.out, line);
                snprintf(line, sizeof line, "book %s %.3f %llu\n", moves.c_str(), took,
                         static_cast<unsigned long long>(solver.nodes - n0));
                writeLine(book.work, line);
                fprintf(stderr, "%2d coins: %s -> %d (score %d%s) %.1f s\n", coins, moves.c_str(), r.column + 1,
                        r.score, r.exact ? "" : ", outcome only", took);
                r.column = canonicalColumn(r.column, canonical.mirrored);
                found = book.replies.emplace(key, r).first;
                added++;
            } else {
                reused++;
            }
            // The book's side replies, then every move of the other side that
            // does not end the game.
            const int column = canonicalColumn(found->second.column, canonical.mirrored);
            if (isWinningColumn(p, column)) continue;
            Position after = p;
            playColumn(&after, column);
            for (int c = 0; c < BoardColumns; c++) {
                if (!canPlayColumn(after, c) || isWinningColumn(after, c)) continue;
                Position q = after;
                playColumn(&q, c);
                // A full board leaves nobody to move, so it gets no entry.
                if (q.moves >= BoardCells) continue;
                // Both columns count from 0 and are written from 1: after "4", a reply in column
                // index 3 and a move in index 0 give "441".
                const std::string line = moves + static_cast<char>('1' + column) + static_cast<char>('1' + c);
                // Different lines can reach the same position or its mirror image; the first one
                // found supplies the moves and the others are dropped.
                next.emplace(canonicalKey(q).key, line);
            }
        }
        fprintf(stderr, "== %d coins: %zu positions, %d worked out, %d already in the book, %d quick live, %.0f s\n",
                coins, order.size(), added, reused, quick, processorSeconds() - plyStart);
        ply = std::move(next);
    }
    fprintf(stderr, "done: %zu positions in the book\n", book.replies.size());
    fclose(book.out);
    fclose(book.work);
    return 0;
}

// Accepts a number that fills the whole text: an empty string, trailing characters as in "12k", or
// a value out of range fail and leave *out alone. errno is cleared first because strtoull reports
// overflow through it.
bool readCount(const char* text, uint64_t* out) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = strtoull(text, &end, 10);
    if (!*text || *end || errno) return false;
    *out = v;
    return true;
}

// The options --scores and --assemble share: which positions, in what
// shards. True when arg (with its value at argv[*i + 1]) is one of them.
bool readTrialOption(int argc, char** argv, int* i, Position* from, size_t* shardSize, bool* bad) {
    const std::string arg = argv[*i];
    uint64_t n = 0;
    if (arg == "--from" && *i + 1 < argc) {
        // A start with more coins than ScoreBookDeepest is refused, because no position of the
        // book could follow from it.
        const char* moves = argv[++*i];
        *bad = parseMoves(moves, strlen(moves), from) != MovesValid || from->moves > ScoreBookDeepest;
        return true;
    }
    // Sizes from 1 to 16777216 are accepted.
    if (arg == "--shard-size" && *i + 1 < argc) {
        *bad = !readCount(argv[++*i], &n) || n < 1 || n > (1u << 24);
        *shardSize = n;
        return true;
    }
    return false;
}

int scoresMain(int argc, char** argv) {
    ScoreWorkOptions o;
    // main has made sure that argv[2] exists; options begin after it.
    o.dir = argv[2];
    for (int i = 3; i < argc; i++) {
        // A copy of the option's name, needed because i has moved on to the value by the time an
        // error is reported.
        const std::string arg = argv[i];
        uint64_t n = 0;
        bool bad = false;
        const bool hasValue = i + 1 < argc;
        if (readTrialOption(argc, argv, &i, &o.from, &o.shardSize, &bad)) {
            if (bad) {
                fprintf(stderr, "rowdrop-book: bad value for %s (see --help)\n", arg.c_str());
                return 2;
            }
        } else if (arg == "--summary") {
            o.summary = true;
        } else if (arg == "--threads" && hasValue && readCount(argv[++i], &n) && n >= 1 && n <= 256) {
            o.threads = static_cast<int>(n);
        } else if (arg == "--table-mb" && hasValue && readCount(argv[++i], &n) && n >= 1 && n <= (1u << 20)) {
            o.tableMb = n;
        } else if (arg == "--shards" && hasValue && readCount(argv[++i], &n)) {
            o.maxShards = n;
        } else if (arg == "--check" && hasValue && readCount(argv[++i], &n) && n <= 1000000) {
            o.checkSample = static_cast<int>(n);
        } else {
            fprintf(stderr, "rowdrop-book: bad argument %s (see --help)\n", arg.c_str());
            return 2;
        }
    }
    return runScoreWork(o);
}

// Takes DIR from argv[2] and FILE from argv[3]. The start position and shard size pick which
// shards are looked for, so they have to be the ones the --scores run used.
int assembleMain(int argc, char** argv) {
    Position from;
    size_t shardSize = ShardPositions;
    for (int i = 4; i < argc; i++) {
        bool bad = false;
        if (!readTrialOption(argc, argv, &i, &from, &shardSize, &bad) || bad) {
            fprintf(stderr, "rowdrop-book: bad argument %s (see --help)\n", argv[i]);
            return 2;
        }
    }
    const char* file = argv[3];
    AssembleReport r;
    if (!assembleScoreBook(listScorePositions(from, shardSize), argv[2], file, &r)) return 1;
    fprintf(stderr,
            "%s: %zu of %zu shards, %zu positions with %d coins, %zu with up to %d; with 8 coins and no win at "
            "once for either side, for the side to move: %llu won, %llu drawn, %llu lost\n",
            file, r.shardsFound, r.shards, r.deepest, ScoreBookDeepest, r.earlier, ScoreBookStoredUpTo,
            static_cast<unsigned long long>(r.eightCoinOutcomes[0]),
            static_cast<unsigned long long>(r.eightCoinOutcomes[1]),
            static_cast<unsigned long long>(r.eightCoinOutcomes[2]));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // These two modes are recognised as the first argument and with their operands present.
    // Otherwise parsing goes on below, where the word is reported as a bad argument.
    if (argc >= 3 && !strcmp(argv[1], "--scores")) return scoresMain(argc, argv);
    if (argc >= 4 && !strcmp(argv[1], "--assemble")) return assembleMain(argc, argv);
    Options o;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        uint64_t n = 0;
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            fputs(Usage, stdout);
            return 0;
        } else if (arg == "--summary") {
            o.summary = true;
        } else if (arg == "--red") {
            o.red = true;
        } else if (arg == "--depth" && hasValue && readCount(argv[++i], &n) && n >= 1 && n <= 41) {
            o.depth = static_cast<int>(n);
        } else if (arg == "--live-limit" && hasValue && readCount(argv[++i], &n)) {
            o.liveLimit = n;
        } else if (arg == "--exact-limit" && hasValue && readCount(argv[++i], &n)) {
            o.exactLimit = n;
        } else if (arg == "--table-mb" && hasValue && readCount(argv[++i], &n) && n >= 1 && n <= (1u << 20)) {
            o.tableMb = n;
        } else if (arg == "--from" && hasValue) {
            o.from = argv[++i];
            Position p;
            // Red to move means an even number of coins, for red's book and blue's alike: run
            // plays red's first move itself when it builds blue's book.
            if (parseMoves(o.from.data(), o.from.size(), &p) != MovesValid || p.moves % 2) {
                fprintf(stderr, "rowdrop-book: --from takes a position with red to move, not %s\n", o.from.c_str());
                return 2;
            }
        } else if (arg[0] != '-' && o.file.empty()) {
            o.file = arg;
        } else {
            fprintf(stderr, "rowdrop-book: bad argument %s (see --help)\n", arg.c_str());
            return 2;
        }
    }
    if (o.file.empty()) {
        fputs(Usage, stderr);
        return 2;
    }
    return run(o);
}
