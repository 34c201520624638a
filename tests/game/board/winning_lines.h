// Won games for the tests of the winning line's marks, in the local match
// and the online one: the moves, red first, and the cells the last coin's
// lines cover.
#pragma once

struct WinningLine {
    const char* name;
    const char* moves;   // columns (digits), red first; the last one wins
    bool blueWins;       // the last move is blue's
    const char* marked;  // 'X' on every coin of the lines, as boardText lays a board out
};

inline constexpr WinningLine WinningLines[] = {
    {"Across", "0011223", false, "XXXX.../......./......./......./......./......."},
    {"Down", "0101010", false, "X....../X....../X....../X....../......./......."},
    {"DiagonalUp", "3120313322", true, "X....../.X...../..X..../...X.../......./......."},
    {"DiagonalDown", "3546353344", true, "......X/.....X./....X../...X.../......./......."},
    {"LineOfFive", "001133442", false, "XXXXX../......./......./......./......./......."},
    {"TwoLinesOfOneCoin", "00300111123232263", false, "...X.../...X.../...X.../XXXX.../......./......."},
};
