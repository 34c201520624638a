/*
 * Parses a line of moves into a position, then builds its answer from the cheapest source that
 * knows it: a book's full analysis, a book's score completed by the solver, or a full solve.
 */
#include "tools/solve/solve_line.h"

#include "ai/opening_book.h"
#include "ai/score_book.h"

PositionLine readPositionLine(std::string_view line) {
    PositionLine r;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    r.text = line;
    r.valid = parseMoves(line.data(), line.size(), &r.position) == MovesValid;
    return r;
}

bool analyseLine(Solver* solver, const PositionLine& line, std::string* out, const SearchLimits& limits) {
    out->assign(line.text);
    if (!line.valid) {
        out->append(" invalid");
        return true;
    }
    const Position& p = line.position;
    const ScoreBook* scores = processScoreBook();
    PositionAnalysis a;
    BookMove book;
    int score = 0;
    // The books know the score of the early positions, the score book every
    // move's up to its depth: at most the moves remain to be tested.
    if (analyseFromBook(scores, p, &a)) {
    } else if (findBookMove(p, &book) && book.exact) {
        // The book gives only the score here; the solver still has to find which columns reach it.
        a = analyseWithScore(solver, p, book.score, limits);
    } else if (scoreFromBook(scores, p, &score)) {
        a = analyseWithScore(solver, p, score, limits);
    } else {
        a = analysePosition(solver, p, limits);
    }
    // When the limits cut the search short, out holds just the text.
    if (!a.finished) return false;
    out->push_back(' ');
    out->append(std::to_string(a.score));
    out->push_back(' ');
    if (!a.bestColumns) out->push_back('-');
    // Bit 0 stands for column 1: a mask of 100 (4 + 32 + 64) prints "367".
    for (int c = 0; c < BoardColumns; c++)
        if (a.bestColumns & (1u << c)) out->push_back(static_cast<char>('1' + c));
    return true;
}
