// Bitboard positions: reading move sequences, boards, winning cells against
// the board rules' own checkWin, safe moves, mirror images and keys.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/position.h"
#include "tests/ai/positions.h"

namespace {

std::string mirrored(const std::string& moves) {
    std::string m = moves;
    for (char& ch : m) ch = static_cast<char>('1' + '7' - ch);
    return m;
}

// Random games of 0 to maxCoins coins.
std::vector<std::string> randomPositions(int count, int maxCoins, unsigned seed) {
    std::vector<std::string> out;
    for (int coins = 0; static_cast<int>(out.size()) < count; coins = (coins + 1) % (maxCoins + 1))
        for (const std::string& moves : randomGames(1, coins, seed++)) out.push_back(moves);
    return out;
}

TEST(Position, ReadsMoveSequences) {
    struct Case {
        std::string moves;
        MovesParse expect;
        int playedBefore;  // coins in the position handed back
    };
    const std::string full = drawnGameMoves();
    const Case cases[] = {
        {"", MovesValid, 0},
        {"4453", MovesValid, 4},
        {full, MovesValid, 42},
        {"0", MovesBadCharacter, 0},
        {"8", MovesBadCharacter, 0},
        {"44 53", MovesBadCharacter, 2},
        {"4453\r", MovesBadCharacter, 4},
        {"445a", MovesBadCharacter, 3},
        {"1111111", MovesColumnFull, 6},  // the seventh coin in column 1
        {full + "4", MovesColumnFull, 42},
        {"1212121", MovesGameOver, 6},   // red's fourth in column 1
        {"1122334", MovesGameOver, 6},   // red's bottom row
        {"12121217", MovesGameOver, 6},  // nothing is read after the win
        {"4455667", MovesGameOver, 6},   // touching the right edge
        {"1234567123456712", MovesValid, 16},
    };
    for (const Case& c : cases) {
        Position p;
        EXPECT_EQ(parseMoves(c.moves.data(), c.moves.size(), &p), c.expect) << c.moves;
        EXPECT_EQ(p.moves, c.playedBefore) << c.moves;
    }
}

TEST(Position, WinningColumnsAgreeWithTheRules) {
    for (const std::string& moves : randomPositions(400, 34, 1)) {
        const Position p = parsed(moves);
        Board board{};
        for (size_t i = 0; i < moves.size(); i++) dropIntoColumn(&board, moves[i] - '1', i % 2 ? CellBlue : CellRed);
        const Cell mover = moves.size() % 2 ? CellBlue : CellRed;
        for (int c = 0; c < BoardColumns; c++) {
            ASSERT_EQ(canPlayColumn(p, c), lowestEmptyRow(&board, c) >= 0) << moves << " column " << c;
            if (!canPlayColumn(p, c)) continue;
            Board after = board;
            const int row = dropIntoColumn(&after, c, mover);
            EXPECT_EQ(isWinningColumn(p, c), checkWin(&after, c, row, mover)) << moves << " column " << c;
        }
    }
}

TEST(Position, FromBoardMatchesTheMovesThatMadeIt) {
    for (const std::string& moves : randomPositions(200, 34, 2)) {
        Board board{};
        for (size_t i = 0; i < moves.size(); i++) dropIntoColumn(&board, moves[i] - '1', i % 2 ? CellBlue : CellRed);
        const Position fromMoves = parsed(moves);
        const Position fromBoard = positionFromBoard(&board, moves.size() % 2 ? CellBlue : CellRed);
        EXPECT_EQ(fromBoard.mover, fromMoves.mover) << moves;
        EXPECT_EQ(fromBoard.stones, fromMoves.stones) << moves;
        EXPECT_EQ(fromBoard.moves, fromMoves.moves) << moves;
    }
}

TEST(Position, SafeCellsBlockOneThreatAndGiveUpOnTwo) {
    struct Case {
        const char* moves;
        uint8_t expectColumns;  // bit per column of the safe moves
    };
    const Case cases[] = {
        // Red threatens 4 in its bottom row (1 2 3 _): blue must block column 4.
        {"17273", 1u << 3},
        // Red threatens both ends of 2 3 4 on the bottom row: nothing is safe.
        {"26364", 0},
        // Red's three in column 1 (its top cell the threat): blue must block there.
        {"12131", 1u << 0},
        // Red threatens the cell above column 3's next one: blue must not
        // play column 3, everything else is safe.
        {"4221471", 0x7f & ~(1u << 2)},
    };
    for (const Case& c : cases) {
        const Position p = parsed(c.moves);
        uint8_t columns = 0;
        const uint64_t safe = safeCells(p);
        for (int col = 0; col < BoardColumns; col++)
            if (safe & columnMask(col)) columns |= static_cast<uint8_t>(1u << col);
        EXPECT_EQ(columns, c.expectColumns) << c.moves;
    }
}

TEST(Position, MirrorImagesAndKeys) {
    EXPECT_EQ(canonicalColumn(-1, true), -1);  // no column stays none
    std::set<uint64_t> keys;
    std::set<std::string> seen;
    for (const std::string& moves : randomPositions(500, 30, 3)) {
        const Position p = parsed(moves), m = parsed(mirrored(moves));
        const Position pm = mirrorPosition(p);
        EXPECT_EQ(pm.mover, m.mover) << moves;
        EXPECT_EQ(pm.stones, m.stones) << moves;
        EXPECT_EQ(mirrorBits(positionKey(p)), positionKey(m)) << moves;
        EXPECT_EQ(mirrorBits(mirrorBits(p.stones)), p.stones);
        // The two share one canonical key. Unless they are the same position,
        // one of them is seen mirrored under it: its column c is the other's
        // column 6 - c.
        const CanonicalKey pk = canonicalKey(p), mk = canonicalKey(m);
        EXPECT_EQ(pk.key, mk.key) << moves;
        if (pk.mirrored == mk.mirrored) {
            EXPECT_EQ(positionKey(p), positionKey(m)) << moves;
        } else {
            for (int c = 0; c < BoardColumns; c++)
                EXPECT_EQ(canonicalColumn(c, pk.mirrored), canonicalColumn(BoardColumns - 1 - c, mk.mirrored)) << moves;
        }
        // Different positions have different keys (transpositions of the same
        // moves are the same position and may share one).
        Board board{};
        for (size_t i = 0; i < moves.size(); i++) dropIntoColumn(&board, moves[i] - '1', i % 2 ? CellBlue : CellRed);
        const std::string cells(reinterpret_cast<const char*>(board.cells), BoardCells);
        if (seen.insert(cells).second) {
            EXPECT_TRUE(keys.insert(positionKey(p)).second) << moves;
        }
        EXPECT_LT(positionKey(p), uint64_t{1} << 49);
    }
}

}  // namespace
