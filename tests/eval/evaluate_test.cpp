#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval_test_support.h"

namespace {

class Evaluation : public EvalTest {};

TEST_F(Evaluation, StartPositionIsLevel) {
    Position start;
    setStartPosition(start);
    EXPECT_EQ(evaluatePosition(start, -30000, 30000), 0);
}

TEST_F(Evaluation, RoundsDownToMultiplesOfFourIn16Bits) {
    struct Row { int in, out; };
    const Row rows[] = {{0, 0}, {4, 4}, {-4, -4}, {-1, -1}, {5, 4}, {7, 4}, {-5, -8}, {-8, -8},
                        {32767, 32764}, {-32768, -32768}, {40001, -25536}};
    for (const Row& r : rows) EXPECT_EQ(roundEvaluation(r.in), r.out) << r.in;
}

TEST_F(Evaluation, LazyExitsReturnEstimatesUnrounded) {
    // Provisional score 1550: 70 for the extra pieces, 1470 material, queen d2 10.
    const Position p = fromFen("4k3/4p3/8/8/8/8/3QP3/R3K3 w - -");
    struct Row { int alpha, beta, expected; };
    const Row rows[] = {
        {-30000, 0, 1350},      // first exit: 1550 - 475 > beta
        {3000, 30000, 1750},    // first exit: 1550 + 475 < alpha
        {-30000, 1200, 1490},   // only the second: 1550 - 180 > beta
        {1800, 30000, 1610},    // only the second: 1550 + 180 < alpha
    };
    for (const Row& r : rows) EXPECT_EQ(evaluatePosition(p, r.alpha, r.beta), r.expected) << r.alpha << " " << r.beta;
}

TEST_F(Evaluation, FirstLazyExitNeedsPieces) {
    // Two bishops only (664 < 1001): 718 provisional, so only the second exit fires.
    EXPECT_EQ(evaluatePosition(fromFen("4k3/4p3/8/8/8/8/4P3/2B1KB2 w - -"), -30000, 0), 658);
}

TEST_F(Evaluation, PawnlessPositionsLeaveThePawnCacheAlone) {
    // Pawnless positions have pawn key 0, which an emptied table already "matches";
    // computing an entry would set its all-on-a-file flags.
    evaluatePosition(fromFen("4k3/8/8/8/8/8/8/R2QK3 w - -"), -30000, 30000);
    EXPECT_EQ(PawnHashTable[0].flags, 0);
}

TEST_F(Evaluation, HandScoredMiddlegame) {
    // Material 100; storm (4 + 15) >> 1 = 9; shelters 18 >> 1 for White, 11 >> 1 for
    // Black; open-file rooks cancel; queens' attacks 4 each; 113 rounds to 112.
    EXPECT_EQ(evaluatePosition(fromFen("r2q2k1/5pp1/8/8/8/8/5PPP/R2Q2K1 w - -"), -30000, 30000), 112);
}

TEST_F(Evaluation, HandScoredExposedKing) {
    // White's king on g1 has no pawns (shelter -14), Black's is sheltered (18).
    // Material -300 and trade-down -4; structure -43 (Black's three kingside
    // passers); storm -45; shelters -14 and -18; White's pieces -7, Black's 17
    // with the queen's 24 against the open king; attacks +10 and -(10 + 5) by
    // the 1.5 factor; king squares +5 and -5: -453, rounded to -456.
    EXPECT_EQ(evaluatePosition(fromFen("r1bqr1k1/ppp2ppp/8/8/8/8/PPP5/R1BQR1K1 w - -"), -30000, 30000), -456);
}

struct TermCase {
    const char* name;
    const char* fen;
    int score;
};

TEST_F(Evaluation, TrappedBishops) {
    const TermCase cases[] = {
        {"a7 boxed by b6 and c7", "4k3/B1p5/1p6/8/8/8/8/4K3 w - -", -150},
        {"a7 with b6 only", "4k3/B7/1p6/8/8/8/8/4K3 w - -", -75},
        {"b8 with b6 only is free", "1B2k3/8/1p6/8/8/8/8/4K3 w - -", 0},
        {"b8 boxed by b6 and c7", "1B2k3/2p5/1p6/8/8/8/8/4K3 w - -", -75},
        {"h7 boxed by g6 and f7", "4k3/5p1B/6p1/8/8/8/8/4K3 w - -", -150},
        {"black a2 boxed by b3 and c2", "4k3/8/8/8/8/1P6/b1P5/4K3 w - -", 150},
        {"black g1 boxed by g3 and f2", "4k3/8/8/8/8/6P1/5P2/1K4b1 w - -", 75},
        // Two bishops: the first on a marker square is the one judged.
        {"c8 first, a7 second and boxed", "2B1k3/B1p5/1p6/8/8/8/8/4K3 w - -", -150},
        {"a7 first and free, h7 second with g6", "4k3/B6B/6p1/8/8/8/8/4K3 w - -", 0},
        {"a7 first and boxed, h7 second and free", "4k3/B1p4B/1p6/8/8/8/8/4K3 w - -", -150},
    };
    for (const TermCase& c : cases) {
        const Position p = fromFen(c.fen);
        EXPECT_EQ(trappedBishop<White>(p) + trappedBishop<Black>(p), c.score) << c.name;
    }
}

TEST_F(Evaluation, RooksOnTheSeventh) {
    const TermCase cases[] = {
        {"rook on the seventh, king on the back rank", "4k3/R7/8/8/8/8/8/4K3 w - -", 34},
        {"a black pawn on c7 cancels it", "4k3/R1p5/8/8/8/8/8/4K3 w - -", 0},
        {"with the queen on the seventh", "4k3/RQ6/8/8/8/8/8/4K3 w - -", 70},
        {"doubled on the seventh", "4k3/RR6/8/8/8/8/8/4K3 w - -", 34 + 52},
        {"doubled on the eighth", "RR6/8/7k/8/8/8/8/4K3 w - -", 18},
        {"black rook on the second", "4k3/8/8/8/8/8/r7/4K3 b - -", -34},
    };
    for (const TermCase& c : cases) {
        const Position p = fromFen(c.fen);
        const PawnHashEntry entry = evaluatePawnStructure(p);
        const int whiteNonPawn = p.whiteMaterial - 100 * p.whitePawnCount;
        const int blackNonPawn = p.blackMaterial - 100 * p.blackPawnCount;
        EXPECT_EQ(rooksOnSeventh<White>(p, entry, blackNonPawn) + rooksOnSeventh<Black>(p, entry, whiteNonPawn), c.score)
            << c.name;
    }
}

TEST_F(Evaluation, PawnCacheDoesNotChangeTheScore) {
    const Position p = fromFen("r1bqk2r/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP3PPP/R1BQKB1R w KQkq -");
    const int cold = evaluatePosition(p, -30000, 30000);
    ASSERT_NE(probePawnHash(p.pawnKey), nullptr);
    EXPECT_EQ(evaluatePosition(p, -30000, 30000), cold);
}

}  // namespace
