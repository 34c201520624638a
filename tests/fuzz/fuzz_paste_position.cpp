// Arbitrary bytes as text pasted into the local match: reading never fails
// or reads out of bounds, a valid position is an unfinished game whose
// digits, written back, are the text without its surrounding whitespace,
// and every refusal says which rule the text broke.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "rules/position_text.h"

static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that any read past the end is caught.
    char* copy = static_cast<char*>(malloc(size ? size : 1));
    if (size) memcpy(copy, data, size);
    PositionText read;
    const PositionTextRead result = readPositionText(copy, size, &read);

    std::string trimmed(copy, size);
    while (!trimmed.empty() && isSpace(trimmed.back())) trimmed.pop_back();
    size_t first = 0;
    while (first < trimmed.size() && isSpace(trimmed[first])) first++;
    trimmed.erase(0, first);

    switch (result) {
    case PositionTextValid: {
        char written[BoardCells + 1];
        writePositionText(&read.moves, written);
        if (trimmed != written) abort();
        Position p;
        if (parseMoves(written, strlen(written), &p) != MovesValid) abort();
        if (p.stones != read.position.stones || p.mover != read.position.mover) abort();
        if (p.moves >= BoardCells || read.badColumn != -1) abort();
        break;
    }
    case PositionTextEmpty:
        if (!trimmed.empty()) abort();
        break;
    case PositionTextBadCharacter:
        if (trimmed.find_first_not_of("1234567") == std::string::npos) abort();
        break;
    case PositionTextColumnFull:
        if (read.badColumn < 0 || read.badColumn >= BoardColumns) abort();
        break;
    case PositionTextFinished: break;
    default: abort();
    }
    free(copy);
    return 0;
}
