/*
 * Builds a Position either by scanning a board's cells or by replaying column digits from the
 * empty position.
 */
#include "rules/position.h"

Position positionFromBoard(const Board* board, uint8_t mover) {
    Position p;
    for (int c = 0; c < BoardColumns; c++)
        for (int r = 0; r < BoardRows; r++) {
            const uint8_t cell = boardCell(board, c, r);
            if (cell == CellEmpty) continue;
            const uint64_t bit = uint64_t{1} << (c * PositionColumnBits + r);
            p.stones |= bit;
            if (cell == mover) p.mover |= bit;
            p.moves++;
        }
    return p;
}

MovesParse parseMoves(const char* text, size_t length, Position* out) {
    *out = Position{};
    for (size_t i = 0; i < length; i++) {
        const char ch = text[i];
        if (ch < '1' || ch > '7') return MovesBadCharacter;
        const int column = ch - '1';
        // Has to come before the win test: a full column's landing cell is 0, so isWinningColumn
        // would say no and playColumn would switch sides and count a coin that was never placed.
        if (!canPlayColumn(*out, column)) return MovesColumnFull;
        if (isWinningColumn(*out, column)) return MovesGameOver;
        playColumn(out, column);
    }
    return MovesValid;
}
