/*
 * Checks the random tables behind the position hashes and the keys built from them. One group
 * compares the tables word by word with a second copy of the generator, another pins down which
 * terms the board, lock and full index keys contain, and the last plays random games to compare
 * keys updated move by move with keys computed from the whole board. The suite fills the tables
 * once before its first test, and hashing depends on that step. Changing the seed, the draw order
 * or the fill order changes every comparison with fixed figures.
 */
#include "board/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/tables.h"
#include "position_checks.h"

namespace {

class HashKeys : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildEvalTables();
        keyRandom();
    }
};

Position fromFen(const char* fen) {
    Position p;
    // EXPECT rather than ASSERT, because a fatal assertion cannot stand in a function that returns
    // a value.
    EXPECT_TRUE(parseFen(p, fen, static_cast<int>(std::strlen(fen)))) << fen;
    return p;
}

// The generator written out again, apart from the engine's code.
struct ReferenceGenerator {
    uint32_t x = 33731;
    uint32_t draw() {
        // The product has to wrap modulo 2^32, which unsigned arithmetic guarantees.
        x = x * 214013u + 2531011u;
        return (x >> 16) & 0x7fff;
    }
    uint32_t word() {
        // Separate declarators are evaluated from left to right, which fixes the order of the
        // draws; three calls inside one expression would have no guaranteed order.
        const uint32_t r1 = draw(), r2 = draw(), r3 = draw();
        // r1 fills bits 0 to 14, r2 bits 15 to 29, and of r3 only the low seven bits survive, in
        // bits 25 to 31. The first draws 11885, 17063 and 26853 (0x2e6d, 0x42a7, 0x68e5) give
        // 0x2e6d ^ 0x21538000 ^ 0xca000000 = 0xeb53ae6d, the first table word.
        return r1 ^ (r2 << 15) ^ (r3 << 25);
    }
};

TEST_F(HashKeys, TablesComeFromTheFixedSeedInFillOrder) {
    // Figures worked out by hand once; the book files depend on them.
    EXPECT_EQ(BlackPawnKeys[0], 0xeb53ae6du);
    EXPECT_EQ(WhitePawnKeys[0], 0xba524918u);
    EXPECT_EQ(BlackPawnKeys[1], 0x0cb9e8d0u);   // the 35th word
    ReferenceGenerator reference;
    // Each round takes 34 words: two pawn keys and 16 pairs of index and lock keys. That is why
    // BlackPawnKeys[1] is the 35th word, and why the loops must not be split by table.
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(BlackPawnKeys[i], reference.word()) << i;
        ASSERT_EQ(WhitePawnKeys[i], reference.word()) << i;
        for (int j = 0; j < 16; ++j) {
            ASSERT_EQ(IndexKeys[i][j], reference.word()) << i << " " << j;
            ASSERT_EQ(LockKeys[i][j], reference.word()) << i << " " << j;
        }
    }
}

TEST_F(HashKeys, RandomDrawsAreTheSameGenerator) {
    seedRandom(33731);
    EXPECT_EQ(drawRandom(), 11885);
    EXPECT_EQ(drawRandom(), 17063);
    EXPECT_EQ(drawRandom(), 26853);
    seedRandom(33731);
    EXPECT_EQ(nextKeyWord(), BlackPawnKeys[0]);
    // The largest seed tries the wraparound; a draw still has to stay within 15 bits.
    seedRandom(0xffffffffu);
    for (int n = 0; n < 1000; ++n) {
        const int r = drawRandom();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

TEST_F(HashKeys, SideToMoveFlipsBothKeysByTheSideWords) {
    const Position white = fromFen("r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R w KQkq -");
    const Position black = fromFen("r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R b KQkq -");
    // The XOR cancels all terms the two positions share, so exactly the side word must be left.
    EXPECT_EQ(boardIndexKey(white) ^ boardIndexKey(black), IndexKeys[0][8]);
    EXPECT_EQ(boardLockKey(white) ^ boardLockKey(black), LockKeys[0][8]);
    EXPECT_NE(boardIndexKey(white), boardIndexKey(black));
}

TEST_F(HashKeys, CastlingAndEnPassantReachOnlyTheFullIndexKey) {
    struct Pair {
        const char* name;
        const char* first;
        const char* second;
    } pairs[] = {
        {"castling rights", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "r3k2r/8/8/8/8/8/8/R3K2R w Qk -"},
        {"no rights against all rights", "r3k2r/8/8/8/8/8/8/R3K2R b - -", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -"},
        {"en-passant square", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", "4k3/8/8/3pP3/8/8/8/4K3 w - -"},
    };
    for (const Pair& c : pairs) {
        const Position a = fromFen(c.first), b = fromFen(c.second);
        EXPECT_EQ(boardIndexKey(a), boardIndexKey(b)) << c.name;
        EXPECT_EQ(boardLockKey(a), boardLockKey(b)) << c.name;
        // Terms equal in both positions cancel. For the en-passant pair the castling terms drop
        // out, leaving the word of d6 against the word of NoEpSquare.
        const uint32_t extra = flatIndexKey(8 * a.blackCastleLost + a.whiteCastleLost) ^
                               flatIndexKey(8 * b.blackCastleLost + b.whiteCastleLost) ^ flatIndexKey(a.epSquare) ^
                               flatIndexKey(b.epSquare);
        // If this were zero, the next check would pass even with keys that ignore the difference.
        EXPECT_NE(extra, 0u) << c.name;
        EXPECT_EQ(fullIndexKey(a) ^ fullIndexKey(b), extra) << c.name;
    }
    const Position start = fromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    // Castling is entered by rights lost, so a position with all rights has index 0, and the
    // absence of an en-passant square has a word of its own.
    EXPECT_EQ(fullIndexKey(start), boardIndexKey(start) ^ IndexKeys[0][0] ^ flatIndexKey(NoEpSquare));
}

// Plays random legal games and checks after every move that the incremental
// keys and sums agree with a count from scratch and that taking the move back
// restores the record.
TEST_F(HashKeys, IncrementalUpdateMatchesFromScratchAlongRandomGames) {
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    };
    // A fixed seed makes the games the same in each run, so a failure can be repeated.
    std::mt19937 random(7);
    int movesPlayed = 0;
    for (const char* fen : starts)
        for (int game = 0; game < 40; ++game) {
            Position p = fromFen(fen);
            // updateKeys only adds changes to the stored keys, so they must start from a full
            // computation.
            p.indexKey = boardIndexKey(p);
            p.lockKey = boardLockKey(p);
            bool promoted = false;
            for (int ply = 0; ply < 120; ++ply) {
                Move moves[256];
                const int count = generateLegalMoves(p, moves);
                if (count == 0) break;
                const Move move = moves[random() % count];
                const Position before = p;
                uint32_t changed = 0, prior = 0;
                // Read before makeMove changes the board. A castling code has no from square to
                // look up, hence the 0.
                const int mover = isCastling(move) ? 0 : p.board[moveFrom(move)];
                // Squares are numbered from rank 8 downwards, so below A7 is rank 8 and above H2
                // is rank 1.
                const bool promotes = (mover & 7) == PawnType && (moveTo(move) < A7 || moveTo(move) > H2);
                makeMove(p, move, changed, prior, movePromotion(move));
                // Needs the board after the move as well as the two lists makeMove has just
                // filled, so it cannot come first.
                updateKeys(p, changed, prior);
                ++movesPlayed;
                promoted = promoted || promotes;
                ASSERT_EQ(p.indexKey, boardIndexKey(p)) << fenOf(before) << " move " << move;
                ASSERT_EQ(p.lockKey, boardLockKey(p)) << fenOf(before) << " move " << move;
                ASSERT_TRUE(recordAgreesWithBoard(p)) << fenOf(before) << " move " << move;
                // A promoted piece keeps the pawn's key term, so from-scratch
                // pawn keys only match on games without promotion.
                if (!promoted) {
                    ASSERT_EQ(p.pawnKey, computePawnKey(p)) << fenOf(before) << " move " << move;
                }

                Position takenBack = p;
                restoreSquares(takenBack, changed, prior);
                // restoreSquares puts back board cells only; the rest of the record, which follows
                // the first BoardCells bytes, is copied from before. The comparison below is thus
                // a test of the cells.
                std::memcpy(reinterpret_cast<uint8_t*>(&takenBack) + BoardCells,
                            reinterpret_cast<const uint8_t*>(&before) + BoardCells, sizeof(Position) - BoardCells);
                ASSERT_TRUE(samePosition(takenBack, before)) << fenOf(before) << " move " << move;
            }
        }
    // Guards against games that end at once and leave the checks above with little to do; the
    // loops allow at most 4 * 40 * 120 = 19200 moves.
    EXPECT_GT(movesPlayed, 5000);
}

}  // namespace
