// rowdrop-solve: the exact score of four-in-a-row positions and the moves
// that reach it, one position per line.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "ai/score_book.h"
#include "ai/solver.h"
#include "tools/solve/solve_line.h"

#ifndef ROWDROP_VERSION
#error "ROWDROP_VERSION comes from the build (the CMake project's version)"
#endif

namespace {

// The behaviour promised here lives elsewhere: the rules for a line in readPositionLine, the form
// of the answer in analyseLine, the exit code in main. In the example, -2 means that the opponent
// wins with their 20th stone, as 22 - 20 is 2.
const char* const Usage =
    "Usage: rowdrop-solve [POSITION...]\n"
    "Solves four-in-a-row positions on the 7 x 6 board with perfect play.\n"
    "\n"
    "A position is the sequence of columns played from the empty board, red\n"
    "first, as digits 1 (leftmost column) to 7: 4453. Positions are read one\n"
    "per line from standard input, or taken from the arguments when there are\n"
    "any (each argument one position).\n"
    "\n"
    "For each position one line is printed: the position as given, its score\n"
    "for the side to move, and every column (digits, ascending, no separator)\n"
    "whose move reaches that score, e.g. \"4453 -2 367\". The score is 22 minus\n"
    "the number of stones the winner has placed when the game ends (a win with\n"
    "the 4th stone scores 18), negative when the side to move loses, 0 for a\n"
    "draw. A full board prints 0 and \"-\".\n"
    "\n"
    "A line with any other character than 1 to 7 (spaces included), a\n"
    "seventh coin in a column, or a move that completes four in a row (a\n"
    "finished game has nothing left to solve) prints the line, a space and\n"
    "\"invalid\", and the next line follows. A '\\r' ending a line is ignored.\n"
    "An empty line is the empty board. Positions with up to 12 coins are\n"
    "answered at once where the score book installed with the game\n"
    "(rd/scores.book) holds them, every one once it is whole; otherwise\n"
    "positions with few coins take long: under a second from the 8th coin on,\n"
    "minutes before.\n"
    "\n"
    "Exit code: 0 when every line was valid, 1 when any was not.\n"
    "\n"
    "  --help       show this text\n"
    "  --version    show the program's name and version\n";

// Solving early positions takes long even with this table; more helps little.
constexpr size_t TableBytes = size_t{64} << 20;

bool solveOne(Solver* solver, std::string_view line) {
    // The result's text is a view into line, so the caller's string has to stay unchanged until
    // the answer is built.
    const PositionLine position = readPositionLine(line);
    std::string out;
    analyseLine(solver, position, &out);
    out.push_back('\n');
    // Written by length rather than as a C string, so a zero byte in an invalid line is echoed
    // like any other.
    fwrite(out.data(), 1, out.size(), stdout);
    // Flushed line by line, so a program reading through a pipe gets each answer before the next
    // position is solved.
    fflush(stdout);
    return position.valid;
}

}  // namespace

int main(int argc, char** argv) {
    // All arguments are searched before any is solved, so "4453 --help" only prints the text. Help
    // also wins over --version, wherever the two stand.
    for (int i = 1; i < argc; i++)
        if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
            fputs(Usage, stdout);
            return 0;
        }
    for (int i = 1; i < argc; i++)
        if (!strcmp(argv[i], "--version")) {
            puts("rowdrop-solve " ROWDROP_VERSION);
            return 0;
        }
    // Done before the first line, because analyseLine asks for the process's score book each time.
    // Messages go to standard error, leaving standard output to the answers.
    useScoreBookFile(findScoreBookBesideProgram(),
                     [](const char* line) { fprintf(stderr, "rowdrop-solve: %s\n", line); });
    Solver solver;
    initSolver(&solver, TableBytes);
    bool allValid = true;
    if (argc > 1) {
        // With && in place of &= the positions after an invalid one would be skipped; here each is
        // answered and the failure is only remembered.
        for (int i = 1; i < argc; i++) allValid &= solveOne(&solver, argv[i]);
    } else {
        std::string line;
        while (std::getline(std::cin, line)) allValid &= solveOne(&solver, line);
    }
    return allValid ? 0 : 1;
}
