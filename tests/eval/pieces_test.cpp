#include <gtest/gtest.h>

#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval_test_support.h"

namespace {

class PieceTerms : public EvalTest {};

enum Kind { Rook, Bishop, Knight };

struct PieceCase {
    const char* name;
    const char* fen;
    const char* square;
    Kind kind;
    int side;
    int value;    // the piece's value for its own side
    int attack;   // its contribution to the own attack sum
};

int termOf(const Position& p, const PieceCase& c, int& attack) {
    const int square = squareNamed(c.square);
    const bool white = c.side == White;
    const int enemyKing = white ? p.blackPieces[KingSlot] : p.whitePieces[KingSlot];
    const PawnHashEntry entry = evaluatePawnStructure(p);
    switch (c.kind) {
    case Rook: return white ? whiteRookTerm(p, square, enemyKing, entry, attack) : blackRookTerm(p, square, enemyKing, entry, attack);
    case Bishop: return white ? whiteBishopTerm(p, square, enemyKing, attack) : blackBishopTerm(p, square, enemyKing, attack);
    case Knight: return white ? whiteKnightTerm(p, square, enemyKing, attack) : blackKnightTerm(p, square, enemyKing, attack);
    }
    return 0;
}

TEST_F(PieceTerms, ScoreLocalPatterns) {
    const PieceCase cases[] = {
        // m = 3 to the left, the own king stops the right: open file 21 + 2, attack 12 (one file off).
        {"rook on an open file beside its king", "4k3/8/8/8/8/8/8/3RK3 w - -", "d1", Rook, White, 23, 12},
        {"rook behind its own pawn adds no attack", "4k3/3p4/8/8/8/8/3P4/3RK3 w - -", "d1", Rook, White, 0, 0},
        {"half-open file against sound pawns", "4k3/2pp4/8/8/8/8/8/3RK3 w - -", "d1", Rook, White, 12, 6},
        {"queen on the rook's file adds to the attack", "4k3/2pp4/8/8/3Q4/8/8/3RK3 w - -", "d1", Rook, White, 12, 12},
        {"rook shut in by its king on a pawn file", "4k3/p7/8/8/8/8/P7/RK6 w - -", "a1", Rook, White, -45, 0},
        {"corner rook on a pawnless file is not trapped", "4k3/8/8/8/8/8/8/RK6 w - -", "a1", Rook, White, 5, 0},
        {"black rook shut in by its king", "rk6/p7/8/8/8/8/P7/4K3 b - -", "a8", Rook, Black, -45, 0},
        {"rook on the sixth guarded by a pawn", "k7/8/4R3/3P4/8/8/8/4K3 w - -", "e6", Rook, White, 38, 0},
        // The enemy rook on e1 counts one square and ends the count: m = 1 + 3.
        {"enemy rook beside it ends the count", "k7/8/8/8/8/8/8/3Rr1K1 w - -", "d1", Rook, White, 25, 3},
        // The edge ends the count like a piece: m = 2 + 0.
        {"rook on the h-file", "k7/8/8/8/8/8/8/4K2R w - -", "h1", Rook, White, 21, 0},
        // An enemy queen and king on either side count one each: m = 1 + 1.
        {"enemy queen and king beside it", "K7/8/8/8/8/8/8/2qRk3 b - -", "d1", Rook, White, 21, 12},
        // Four free squares count three: m = 0 + 3.
        {"the count stops at three", "4k3/8/8/8/8/8/8/R4NK1 w - -", "a1", Rook, White, 23, 0},
        // Both forward squares hold pawns, both backward squares are off the board.
        {"bishop boxed in on c1", "4k3/8/8/8/8/8/1P1P4/2B1K3 w - -", "c1", Bishop, White, -24, 0},
        // Shut in by d5 with c6 and by b5 with c6: 2 x 150, 2 x 6, BishopMobility[0].
        {"bishop entombed by a pawn chain", "4k3/8/2p5/1p1p4/2B5/1P1P4/8/4K3 w - -", "c4", Bishop, White, -324, 4},
        {"free centre bishop", "4k3/8/8/8/4B3/8/8/4K3 w - -", "e4", Bishop, White, 5, 4},
        {"bishop on the king's diagonal", "4k3/8/8/1B6/8/8/8/4K3 b - -", "b5", Bishop, White, 4, 17},
        {"bishop blocking its d-pawn", "4k3/8/8/8/8/3B4/3P4/4K3 w - -", "d3", Bishop, White, -3, 2},
        {"knight outpost defended by a pawn", "4k3/8/8/4N3/3P4/8/8/4K3 w - -", "e5", Knight, White, 8, 14},
        {"outpost knight attacked by a pawn", "4k3/8/3p4/4N3/3P4/8/8/4K3 w - -", "e5", Knight, White, -14, 14},
        {"knight facing a pawn three ahead", "4k3/4p3/8/8/4N3/8/8/4K3 w - -", "e4", Knight, White, -8, 12},
        // Black reads the outpost table mirrored, not negated: e4 reads e5, h6 reads h3 (2, a3 is 0).
        {"black outpost knight", "4k3/8/8/3p4/4n3/8/8/4K3 w - -", "e4", Knight, Black, 8, 14},
        {"black knight on the asymmetric h-file square", "4k3/6p1/7n/8/8/8/8/4K3 w - -", "h6", Knight, Black, 2, 4},
        {"white knight on a3 has no outpost value", "4k3/8/8/8/8/N7/1P6/4K3 w - -", "a3", Knight, White, 0, 2},
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Position position = fromFen(c.fen);
        int attack = 0;
        EXPECT_EQ(termOf(position, c, attack), c.value);
        EXPECT_EQ(attack, c.attack);
    }
}

}  // namespace
