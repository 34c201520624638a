#include "ai/hint.h"

#include <cstring>

#include "ai/computer_player.h"
#include "ai/thinker.h"

struct HintState {
    Thinker thinker;         // thinks about one hint at a time
    Board board;             // the position the hint was asked for
    Cell mover = CellEmpty;  // the side it was asked for; CellEmpty: none asked
};

static HintState& hintState() {
    static HintState state;
    return state;
}

void askHint(const Board* board, Cell mover) {
    HintState& h = hintState();
    h.board = *board;
    h.mover = mover;
    startBoardThinking(&h.thinker, board, mover, ComputerPerfect, 0, computerThinkingTime(ComputerPerfect));
}

int takeHint(const Board* board, Cell mover) {
    HintState& h = hintState();
    if (h.mover == CellEmpty) return -1;
    ComputerMove move;
    if (!takeThinkerMove(&h.thinker, &move, nullptr)) return -1;
    const bool same = mover == h.mover && std::memcmp(board->cells, h.board.cells, sizeof h.board.cells) == 0;
    h.mover = CellEmpty;
    return same ? move.column : -1;
}

void dropHint() {
    HintState& h = hintState();
    dropThinking(&h.thinker);
    h.mover = CellEmpty;
}

bool hintPending() { return hintState().mover != CellEmpty; }
