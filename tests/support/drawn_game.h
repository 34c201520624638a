// A whole 42-move game that ends with a full board and no four in a row,
// for tests of the draw (stalemate) path.
#pragma once
#include <vector>

// The columns of the 42 moves, red first. Found by a small search over a
// full board whose lines hold at most two of a colour in a row.
std::vector<int> drawnGameColumns();
