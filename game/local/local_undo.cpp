#include "game/local/local_match_internal.h"

#include "ai/hint.h"
#include "engine/ui/box.h"
#include "game/board/board_keys.h"
#include "game/board/board_view.h"

static Cell mover() { return localMatch.blueToMove ? CellBlue : CellRed; }

void undoLocalMove() {
    LocalMatch& m = localMatch;
    if (!m.board || boardView.fallingCoin || localAnalysis.reviewing) return;
    const int count = movesToUndo(&m.moves, m.computerPlays);
    if (count == 0) return;
    // A reply still being thought about belongs to the move taken back.
    stopComputerTurn();
    // A win ends the match on the winner's move and leaves the turn with the
    // winner: the first move taken back is the winning one.
    if (m.outcome == MatchWon) {
        uint32_t& wins = m.blueToMove ? localSession.blueWins : localSession.redWins;
        if (wins) wins--;
        updateScoreText();
    }
    for (int i = 0; i < count; i++) {
        int column = 0, row = 0;
        if (!takeBackMove(&m.moves, m.board, &column, &row)) break;
        removeLastCoin();
        boardView.columnArrows[column]->visible = true;
    }
    m.outcome = MatchPlaying;
    m.resultBox->visible = false;
    m.blueToMove = moverAfter(&m.moves) == CellBlue;
    setArrowsCoin(m.blueToMove);
    dropHint();
}

void askLocalHint() {
    const LocalMatch& m = localMatch;
    if (!m.board || m.outcome != MatchPlaying || mover() == m.computerPlays || localAnalysis.reviewing) return;
    askHint(m.board, mover());
}

void showReadyHint() {
    if (!localMatch.board) return;
    const int column = takeHint(localMatch.board, mover());
    if (column >= 0) markHintColumn(column);
}
