// The score book: the exact score (solver.h's numbers) of every position
// with up to ScoreBookStoredUpTo coins and of every position with
// ScoreBookDeepest coins, kept in a data file that is memory-mapped, never
// read whole. Positions in between get their score by a short search down to
// the deepest ones, so that the book answers every position up to
// ScoreBookDeepest coins at once; from there on the solver is quick. Only
// positions whose game is not over and whose side to move cannot win at once
// are stored, mirror images once, under their full keys: the book never
// answers for a position it does not hold.
//
// The file is made by rowdrop-book (--assemble), from the shards it works
// out with the solver; a book made before every shard was done holds what
// was done and answers the rest "unknown". Engine-free: the game, the lobby
// server's computer players and rowdrop-solve share it.
//
// Threads: an open book is read-only; any thread may ask it at any time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/solver.h"
#include "rules/position.h"

// The depth of the stored positions: every position with this many coins,
// and every one with up to ScoreBookStoredUpTo.
constexpr int ScoreBookDeepest = 12;
constexpr int ScoreBookStoredUpTo = 8;
// How many positions with ScoreBookDeepest coins a whole book stores.
constexpr size_t ScoreBookWholeDeepest = 4200899;

// The book's name in a program's data folder.
constexpr const char* ScoreBookFileName = "rd/scores.book";

struct ScoreBook;  // an open book (score_book.cpp)

// Opens and checks a book (its size, its header and the checksum of every
// byte, which also brings the pages in). Null when path is missing or is not
// a sound book; why then says which, in a few words.
ScoreBook* openScoreBook(const std::string& path, std::string* why);
void closeScoreBook(ScoreBook* book);

// How many positions the book stores, and how many of them have
// ScoreBookDeepest coins.
size_t scoreBookSize(const ScoreBook* book);
size_t scoreBookDeepestSize(const ScoreBook* book);

// The stored score of position, if the book stores it.
bool lookUpScoreBook(const ScoreBook* book, const Position& position, int* score);
// The exact score of position (whose game is not over): stored, a win at
// once, or found by a search down to stored positions. False when the
// position has more than ScoreBookDeepest coins or the search needs a
// position the book does not hold. book may be null (it knows nothing).
bool scoreFromBook(const ScoreBook* book, const Position& position, int* score);

// What scoreFromNextCoins and its callers answer for a score they cannot
// tell.
constexpr int NoBookScore = -1000;
// Gives the score of child (for its side to move, who cannot win at once)
// as alpha-beta does within (alpha, beta), or NoBookScore.
using NextCoinScore = int (*)(void* context, const Position& child, int alpha, int beta);
// One step of negamax, by the rules the book is made and searched with: the
// score of position (whose side to move cannot win at once) within (alpha,
// beta) from the scores of the positions one coin on. A coin that lets the
// opponent win at once is never better than another, a forced block is the
// only coin, and a child where the opponent can win at once needs no score.
// NoBookScore when a score it needs is unknown.
int scoreFromNextCoins(const Position& position, int alpha, int beta, NextCoinScore score, void* context);

// The score of each move of position (whose game is not over) for its side
// to move: a win at once scores maxScore, a full column is left out (its bit
// clear in *playable). False when the book cannot tell every move's.
bool moveScoresFromBook(const ScoreBook* book, const Position& position, int scores[BoardColumns], uint8_t* playable);

// The score of position and every column reaching it (see analysePosition),
// when the book tells every move's score.
bool analyseFromBook(const ScoreBook* book, const Position& position, PositionAnalysis* analysis);

// One position for makeScoreBook: its canonical key (canonicalKey) and
// exact score.
struct ScoreBookItem {
    uint64_t key = 0;
    int score = 0;
};
// The bytes of a book of items (any order; each key once), as
// openScoreBook reads them.
std::vector<unsigned char> makeScoreBook(const ScoreBookItem* items, size_t count);

// The book of this process. useScoreBookFile names its file and where a
// fault is told (log gets one line, without a line feed, on whatever thread
// opens the book); the first call of processScoreBook opens it, once, and
// every call after answers at once. Null when no file was named, or it is
// missing or damaged: the program then plays on with the solver alone.
using ScoreBookLog = void (*)(const char* line);
void useScoreBookFile(const std::string& path, ScoreBookLog log);
const ScoreBook* processScoreBook();
// The path of the book beside a program (its folder as given, the folder
// holding the running executable when empty): the run folder's
// ScoreBookFileName, else the installed tree's share/rowdrop; when neither
// holds it, the one the program was meant to have.
std::string findScoreBookBesideProgram(const std::string& programFolder = "");
