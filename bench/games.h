// Whole games for the benchmarks of the analysis: as columns played, from
// the empty board to the end (the last column may be a win).
#pragma once
#include <cstdint>
#include <vector>

// Medium against Medium.
std::vector<int> playMediumGame(uint64_t seed);
// Two people, as the analysis meets them: each move, by either side, is
// Easy's, Medium's or any legal one, a third of the time each.
std::vector<int> playPeopleGame(uint64_t seed);
