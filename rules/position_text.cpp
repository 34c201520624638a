/*
 * Reads pasted digits into a move list and the position they make, stopping at the first one that
 * cannot be played, and writes a move list back as digits.
 */
#include "rules/position_text.h"

static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

PositionTextRead readPositionText(const char* text, size_t length, PositionText* out) {
    *out = PositionText{};
    size_t begin = 0, end = length;
    while (begin < end && isSpace(text[begin])) begin++;
    while (end > begin && isSpace(text[end - 1])) end--;
    if (begin == end) return PositionTextEmpty;
    for (size_t i = begin; i < end; i++) {
        const char ch = text[i];
        if (ch < '1' || ch > '7') return PositionTextBadCharacter;
        const int column = ch - '1';
        if (!canPlayColumn(out->position, column)) {
            out->badColumn = column;
            return PositionTextColumnFull;
        }
        // Tested before the coin is played, so a winning move is not recorded: "1212121" stops at
        // its seventh digit with six moves in out.
        if (isWinningColumn(out->position, column)) return PositionTextFinished;
        playColumn(&out->position, column);
        recordMove(&out->moves, column);
    }
    // A full board with no four in a row is a draw: over as well.
    if (out->position.moves >= BoardCells) return PositionTextFinished;
    return PositionTextValid;
}

void writePositionText(const MoveHistory* moves, char out[BoardCells + 1]) {
    int n = 0;
    // The bound on i keeps the terminator inside out, whatever count says.
    for (int i = 0; i < moves->count && i < BoardCells; i++) out[n++] = static_cast<char>('1' + moves->columns[i]);
    out[n] = '\0';
}
