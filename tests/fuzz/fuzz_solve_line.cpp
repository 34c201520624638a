// Arbitrary bytes as a line given to rowdrop-solve: reading never fails or
// reads out of bounds, the answer always starts with the line as given, and
// positions late enough to solve within the budget get a well-formed score.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <string_view>

#include "ai/solver.h"
#include "tools/solve/solve_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that any read past the end is caught.
    char* copy = static_cast<char*>(malloc(size ? size : 1));
    if (size) memcpy(copy, data, size);
    const PositionLine line = readPositionLine(std::string_view(copy, size));
    if (line.text.size() + 1 < size || line.text.size() > size) abort();
    if (line.valid && line.position.moves != static_cast<int>(line.text.size())) abort();

    static Solver* solver = [] {
        Solver* s = new Solver;
        initSolver(s, SolverMinTableBytes);
        return s;
    }();
    std::string out;
    SearchLimits limits;
    limits.nodeBudget = 200000;
    // Early positions take too long for a fuzzer: only their reading counts.
    if (!line.valid || line.position.moves >= 20) {
        const bool done = analyseLine(solver, line, &out, limits);
        if (done && out.compare(0, line.text.size(), line.text) != 0) abort();
        if (!line.valid && out.substr(line.text.size()) != " invalid") abort();
        if (done && line.valid) {
            // " SCORE COLUMNS": a number, then digits 1 to 7 ascending or "-".
            const std::string rest = out.substr(line.text.size());
            const size_t space = rest.rfind(' ');
            if (rest[0] != ' ' || space == 0 || space == std::string::npos) abort();
            const int score = atoi(rest.c_str() + 1);
            if (score < -21 || score > 21) abort();
            const std::string columns = rest.substr(space + 1);
            if (columns != "-")
                for (size_t i = 0; i < columns.size(); i++)
                    if (columns[i] < '1' || columns[i] > '7' || (i && columns[i] <= columns[i - 1])) abort();
        }
    }
    free(copy);
    return 0;
}
