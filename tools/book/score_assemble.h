// rowdrop-book --assemble: makes the score book file the game reads from the
// shards in the repository. The deepest positions come from the shards; every
// position with up to ScoreBookStoredUpTo coins gets its score from them by
// negamax, one number of coins at a time from the deepest down, and is
// stored too. Shards still missing leave their positions out, and with them
// every earlier position whose score needs one of theirs.
#pragma once
#include <cstdint>
#include <string>

#include "tools/book/score_order.h"

struct AssembleReport {
    size_t shards = 0;       // shards of the order
    size_t shardsFound = 0;  // valid shards read
    size_t deepest = 0;      // positions of the deepest coins stored
    size_t earlier = 0;      // positions with up to ScoreBookStoredUpTo coins stored
    // Positions with 8 coins, neither side able to win with its next coin,
    // mirror images once, by their outcome for the side to move (won,
    // drawn, lost): 67,557 in all, as John Tromp's published table of them
    // counts them, which gives 44,473, 6,449 and 16,635.
    uint64_t eightCoinOutcomes[3] = {};
};

// Reads the shards of shardDir and writes the book to outFile. False, with
// a line on standard error, when it cannot be written.
// order is the one the shards were worked out in (listScorePositions).
bool assembleScoreBook(const ScoreOrder& order, const std::string& shardDir, const std::string& outFile,
                       AssembleReport* report);
