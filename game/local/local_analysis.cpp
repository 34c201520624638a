/*
 * Shows solver scores under the local board, steps through a match with a verdict on each move,
 * and carries positions to and from the clipboard. The key hooks change localAnalysis and the
 * board; updateLocalAnalysis, run once a frame, turns that state into wishes for the analyser,
 * then into column labels and one line in the band. A score not yet known shows as
 * PendingScoreText and is looked up again in the next frame. Positions are rebuilt from
 * localMatch.moves for each question, so stepping through a review leaves the match itself
 * unchanged.
 */
#include <cstdio>
#include <cstdlib>

#include "ai/analyser.h"
#include "ai/hint.h"
#include "engine/base/text.h"
#include "engine/core/app.h"
#include "engine/core/clipboard.h"
#include "engine/ui/box.h"
#include "game/board/analysis_band.h"
#include "game/board/board_view.h"
#include "game/local/local_match_internal.h"
#include "rules/position_text.h"

LocalAnalysis localAnalysis;

// The position after the first count moves of the match.
static Position positionAfter(int count) {
    Position p;
    for (int i = 0; i < count && i < localMatch.moves.count; i++) playColumn(&p, localMatch.moves.columns[i]);
    return p;
}

// Whether the game is over after the first count moves: the match's own
// end, or a full board.
static bool overAfter(int count) {
    if (count >= BoardCells) return true;
    // The outcome belongs to the last move alone: after 5 moves of a match won on move 9, the game
    // was still open.
    return count == localMatch.moves.count && localMatch.outcome != MatchPlaying;
}

// How many moves the board shows.
static int movesShown() { return localAnalysis.reviewing ? localAnalysis.reviewMove : localMatch.moves.count; }

// A new message takes the place of the one showing and gets the full time again.
static void showMessage(const char* text) {
    qnStrCopyInPlace(&localAnalysis.message, text);
    localAnalysis.messageLeft = AnalysisMessageSeconds;
}

void toggleLocalAnalysis() { localAnalysis.shown = !localAnalysis.shown; }

static void openReview() {
    LocalMatch& m = localMatch;
    // As undo: a coin still falling belongs to the move being made.
    if (!m.board || boardView.fallingCoin) return;
    // The computer must not play into a board under review; leaveLocalReview starts its turn
    // afresh.
    stopComputerTurn();
    dropHint();
    clearArrowsCoin();
    // The result covers the window, so it has to go for the board to be seen.
    m.resultBox->visible = false;
    localAnalysis.reviewing = true;
    localAnalysis.reviewMove = m.moves.count;
}

// The result tells the pause key handler whether Escape was used up here.
bool leaveLocalReview() {
    LocalMatch& m = localMatch;
    if (!localAnalysis.reviewing) return false;
    localAnalysis.reviewing = false;
    // Stepping back may have hidden coins, so all of them are shown again before play goes on.
    showFirstCoins(boardView.coins.count);
    m.resultBox->visible = m.outcome != MatchPlaying;
    setArrowsCoin(m.blueToMove);
    // Comes after setArrowsCoin, because startComputerTurn clears the arrows' coin while the
    // computer thinks.
    if (computerToMove()) startComputerTurn();
    return true;
}

void toggleLocalReview() {
    if (!leaveLocalReview()) openReview();
}

bool stepLocalReview(int step) {
    LocalAnalysis& a = localAnalysis;
    if (!a.reviewing) return false;
    const int move = a.reviewMove + step;
    if (move >= 0 && move <= localMatch.moves.count) a.reviewMove = move;
    // A step past either end keeps reviewMove and still returns true, as the review is open.
    showFirstCoins(static_cast<uint64_t>(a.reviewMove));
    return true;
}

void copyLocalPosition() {
    // Cutting the count on a copy leaves the match's own history whole.
    MoveHistory shown = localMatch.moves;
    shown.count = movesShown();
    char text[BoardCells + 1];
    writePositionText(&shown, text);
    if (!qnSetClipboardText(text)) {
        showMessage("The clipboard would not take the position.");
        return;
    }
    char message[64];
    std::snprintf(message, sizeof message, "Copied: %s", text[0] ? text : "the empty board");
    showMessage(message);
}

// Returns nullptr when the position can be played. The text may lie in the caller's buffer, so it
// must be used while that buffer lives.
static const char* refusal(PositionTextRead read, int badColumn, char* buffer, size_t size) {
    switch (read) {
    case PositionTextValid: return nullptr;
    case PositionTextEmpty: return "Nothing to paste: the clipboard holds no position.";
    case PositionTextBadCharacter: return "Not a position: only the digits 1 to 7.";
    case PositionTextColumnFull:
        std::snprintf(buffer, size, "Not a position: a seventh coin in column %d.", badColumn + 1);
        return buffer;
    case PositionTextFinished: return "That game is over: nothing left to play.";
    }
    return nullptr;
}

void pasteLocalPosition() {
    LocalMatch& m = localMatch;
    if (!m.board) return;
    char* text = qnClipboardText();
    PositionText read;
    const PositionTextRead result = readPositionText(text, qnStrLen(text), &read);
    std::free(text);
    char buffer[64];
    // A refused text returns before anything is touched: the match and an open review stay as they
    // were.
    if (const char* why = refusal(result, read.badColumn, buffer, sizeof buffer)) {
        showMessage(why);
        return;
    }
    localAnalysis.reviewing = false;
    // A fresh board as a replay gives, with the same opponent, then the
    // coins at rest in their cells.
    replayMatch(m.resultBox);
    // When the computer plays red, replayMatch has just set it thinking about the empty board;
    // that turn must be dropped before coins are placed.
    stopComputerTurn();
    for (int i = 0; i < read.moves.count; i++) {
        const int column = read.moves.columns[i];
        // Red takes the first coin, since replayMatch leaves blueToMove false, and the colours
        // alternate from there. No win is looked for, as a finished game was refused above.
        const int row = dropIntoColumn(m.board, column, m.blueToMove ? CellBlue : CellRed);
        recordMove(&m.moves, column);
        placeRestingCoin(column, row, m.blueToMove);
        // A coin in the top row fills the column, so its arrow goes, as in dropCoinInColumn.
        if (row == BoardRows - 1) boardView.columnArrows[column]->visible = false;
        m.blueToMove = !m.blueToMove;
    }
    setArrowsCoin(m.blueToMove);
    if (computerToMove()) startComputerTurn();
}

// "3", "3 or 5", "1, 3 or 5": the columns of a mask, counted from 1.
static void columnList(uint8_t columns, char* out, size_t size) {
    int listed = 0, total = 0;
    for (int c = 0; c < BoardColumns; c++) total += (columns >> c) & 1;
    size_t n = 0;
    out[0] = '\0';
    for (int c = 0; c < BoardColumns && n < size; c++) {
        if (!((columns >> c) & 1)) continue;
        const char* joint = listed == 0 ? "" : listed == total - 1 ? " or " : ", ";
        n += static_cast<size_t>(std::snprintf(out + n, size - n, "%s%d", joint, c + 1));
        listed++;
    }
}

// What move k did to the result: "best", or how it fell short and which
// columns would not have; PendingScoreText while not worked out.
static void verdict(int k, char* out, size_t size) {
    Analyser* analyser = localAnalysis.analyser;
    const Position before = positionAfter(k - 1);
    const int column = localMatch.moves.columns[k - 1];
    int best = 0, played = 0;
    bool known = analyser && positionScoreNow(analyser, before, &best);
    if (isWinningColumn(before, column)) {
        // A winning move ends the game, so it takes the top score without asking about the board
        // after it.
        played = maxScore(before);
    } else if (known) {
        int after = 0;
        known = positionScoreNow(analyser, positionAfter(k), &after);
        // The board after the move is scored for the other side: -3 for them is 3 for the mover.
        played = -after;
    }
    if (!known) {
        std::snprintf(out, size, "%s", PendingScoreText);
        return;
    }
    if (played >= best) {
        std::snprintf(out, size, "best");
        return;
    }
    const ColumnScores columns = columnScoresNow(analyser, before);
    if (!columnScoresComplete(columns)) {
        std::snprintf(out, size, "%s", PendingScoreText);
        return;
    }
    char listed[32];
    columnList(bestColumnsKnown(columns), listed, sizeof listed);
    // Here played is below best. With best 4, played 2 still wins but later, -1 is a blunder and 0
    // a mistake; with best 0, played must be negative, so a draw was lost.
    if (best > 0 && played > 0) std::snprintf(out, size, "kept the win, but %s wins sooner", listed);
    else if (best < 0) std::snprintf(out, size, "still lost, but %s holds out longer", listed);
    else if (best > 0 && played < 0) std::snprintf(out, size, "blunder: %s kept the win", listed);
    else if (best > 0) std::snprintf(out, size, "mistake: %s kept the win", listed);
    else std::snprintf(out, size, "mistake: %s kept the draw", listed);
}

// The review's line for the board it shows.
static void reviewLine(char* out, size_t size) {
    const int k = localAnalysis.reviewMove, total = localMatch.moves.count;
    if (total == 0) {
        std::snprintf(out, size, "The empty board: no moves yet");
        return;
    }
    if (k == 0) {
        std::snprintf(out, size, "The empty board, before move 1 of %d", total);
        return;
    }
    char what[96];
    verdict(k, what, sizeof what);
    // Red moves first, so odd moves are red: move 1 gives 0, move 2 gives 1 and is blue.
    const char* colour = (k - 1) % 2 == 0 ? "red" : "blue";
    std::snprintf(out, size, "Move %d of %d: %s in column %d (%s)", k, total, colour,
                  localMatch.moves.columns[k - 1] + 1, what);
}

// What the analyser is to work out for the board shown: its column scores
// while they show, and in a review the scores that judge the move shown.
static int analysisWishes(AnalysisWish* wishes) {
    const LocalAnalysis& a = localAnalysis;
    const int count = movesShown();
    const bool over = overAfter(count);
    int n = 0;
    if (a.shown && !over) wishes[n++] = AnalysisWish{positionAfter(count), AnalysisColumns};
    if (a.reviewing && count >= 1) {
        const Position before = positionAfter(count - 1);
        wishes[n++] = AnalysisWish{before, AnalysisScore};
        // A finished board is not asked about; verdict scores a winning move without it.
        if (!over) wishes[n++] = AnalysisWish{positionAfter(count), AnalysisScore};
        wishes[n++] = AnalysisWish{before, AnalysisColumns};
    }
    return n;
}

static void showScores() {
    const int count = movesShown();
    if (!localAnalysis.shown || overAfter(count)) {
        hideColumnLabels();
        return;
    }
    const ColumnScores columns = columnScoresNow(localAnalysis.analyser, positionAfter(count));
    // No column is marked best until all the scores are in, since a pending one might still beat
    // those known.
    const uint8_t best = columnScoresComplete(columns) ? bestColumnsKnown(columns) : 0;
    for (int c = 0; c < BoardColumns; c++) {
        char text[16] = "";
        if (columns.states[c] == ColumnScoreKnown) std::snprintf(text, sizeof text, "%d", columns.scores[c]);
        else if (columns.states[c] == ColumnScorePending) std::snprintf(text, sizeof text, "%s", PendingScoreText);
        showColumnLabel(c, text, (best >> c) & 1);
    }
}

void updateLocalAnalysis() {
    LocalAnalysis& a = localAnalysis;
    if (!localMatch.board) return;
    AnalysisWish wishes[AnalysisWishMax];
    const int n = analysisWishes(wishes);
    // Made before showScores runs, which reads the analyser whenever scores are on and the board
    // shown is not over.
    if (n > 0 && !a.analyser) a.analyser = new Analyser();
    if (a.analyser) wishAnalysis(a.analyser, wishes, n);
    showScores();

    if (a.message) {
        a.messageLeft -= qnFrameTime();
        if (a.messageLeft <= 0) {
            std::free(a.message);
            a.message = nullptr;
        }
    }
    // Tested again because the message may just have run out; the review's line then returns in
    // the same frame.
    if (a.message) {
        showAnalysisLine(a.message);
    } else if (a.reviewing) {
        char line[160];
        reviewLine(line, sizeof line);
        showAnalysisLine(line);
    } else {
        showAnalysisLine(nullptr);
    }
}

void endLocalAnalysis() {
    // Letting the analyser go drops its searches; the threads end on their own.
    delete localAnalysis.analyser;
    std::free(localAnalysis.message);
    // The scores' toggle stays on for the next visit to the screen.
    const bool shown = localAnalysis.shown;
    // Clears the freed pointers and closes any review, so a later visit makes a new analyser when
    // it first needs one.
    localAnalysis = {};
    localAnalysis.shown = shown;
}
