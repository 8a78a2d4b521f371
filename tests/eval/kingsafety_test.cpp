#include <gtest/gtest.h>

#include "eval/kingsafety.h"
#include "eval/pawns.h"
#include "eval_test_support.h"

namespace {

class KingSafety : public EvalTest {};

struct ShelterCase {
    const char* name;
    const char* fen;
    int side;
    int enemyNonPawn;
    int shelter;
    int score;
};

TEST_F(KingSafety, ShelterByPawnsAndMaterial) {
    const ShelterCase cases[] = {
        {"full shelter capped, 1 1/4 on the back rank", "4k3/8/8/8/8/8/5PPP/6K1 w - -", White, 3274, 18, 22},
        {"full shelter, middle fade", "4k3/8/8/8/8/8/5PPP/6K1 w - -", White, 2000, 18, 18},
        {"full shelter, half fade", "4k3/8/8/8/8/8/5PPP/6K1 w - -", White, 1800, 18, 9},
        {"bare king", "4k3/8/8/8/8/8/8/6K1 w - -", White, 3274, -14, -18},
        {"pawns one and two squares ahead", "4k3/8/8/8/8/6PP/5P2/6K1 w - -", White, 3274, 15, 18},
        {"king on the second rank, no bonus factor", "4k3/8/8/8/8/5PPP/6K1/8 w - -", White, 3274, 18, 18},
        {"raised king", "4k3/8/8/8/5PPP/6K1/8/8 w - -", White, 3274, 8, 8},
        {"castling right kept: nothing scored", "4k3/8/8/8/8/8/5PPP/4K2R w K -", White, 3274, 1, 0},
        {"black mirror", "6k1/5ppp/8/8/8/8/8/4K3 b - -", Black, 3274, 18, -22},
    };
    for (const ShelterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Position p = fromFen(c.fen);
        int score = 0;
        const int shelter = c.side == White ? whiteKingShelter(p, p.whitePieces[KingSlot], c.enemyNonPawn, score)
                                            : blackKingShelter(p, p.blackPieces[KingSlot], c.enemyNonPawn, score);
        EXPECT_EQ(shelter, c.shelter);
        EXPECT_EQ(score, c.score);
    }
}

TEST_F(KingSafety, AttackSumFadesAndGrowsAgainstAnOpenKing) {
    struct Row { int attack, ownNonPawn, enemyShelter, expected; };
    const Row rows[] = {
        {20, 1050, 0, 0},    // too little material to attack
        {20, 1051, 0, 20},
        {20, 2000, -14, 20},
        {20, 2001, 1, 20},   // a king that may castle blocks the factor
        {20, 2001, 0, 30},
        {21, 3274, -14, 31},
    };
    for (const Row& r : rows)
        EXPECT_EQ(attackScore(r.attack, r.ownNonPawn, r.enemyShelter), r.expected) << r.attack << " " << r.ownNonPawn;
}

TEST_F(KingSafety, QueenTermAndKingSquare) {
    int attack = 0;
    // Queen d1 against a king on e8: Manhattan distance 8.
    EXPECT_EQ(queenTerm(D1, E8, 0, 2000, attack), 24);
    EXPECT_EQ(attack, 7);
    EXPECT_EQ(queenTerm(D1, E8, 1, 2000, attack), 0);
    EXPECT_EQ(queenTerm(D1, E8, -3, 1440, attack), 0);

    // The white king on e1 is worth -14 in the middlegame, faded by Black's material.
    EXPECT_EQ(kingSquareScore(WhiteKing, E1, 2601), -14);
    EXPECT_EQ(kingSquareScore(WhiteKing, E1, 2600), -7);
    EXPECT_EQ(kingSquareScore(WhiteKing, E1, 1800), 0);
    EXPECT_EQ(kingSquareScore(BlackKing, E8, 3274), 14);
}

TEST_F(KingSafety, StormChosenByKingWings) {
    // A lone black h7 pawn: -15 in the storm sums of both kings on e-h and of the
    // white king on a-d with the black king on e-h; 0 otherwise. Endgame sum -4.
    const PawnHashEntry entry = evaluatePawnStructure(fromFen("4k3/7p/8/8/8/8/8/4K3 w - -"));
    EXPECT_EQ(pawnStormScore(entry, G1, G8, 3274, 3274), -15);
    EXPECT_EQ(pawnStormScore(entry, C1, G8, 3274, 3274), -15);
    EXPECT_EQ(pawnStormScore(entry, G1, C8, 3274, 3274), 0);
    EXPECT_EQ(pawnStormScore(entry, C1, C8, 3274, 3274), 0);
    // Blended with the endgame sum once both sides are below 1841: (-4 - 15) >> 1.
    EXPECT_EQ(pawnStormScore(entry, G1, G8, 1840, 1840), -10);
    EXPECT_EQ(pawnStormScore(entry, G1, G8, 1841, 1840), -15);
}

}  // namespace
