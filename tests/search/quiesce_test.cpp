#include "search_fixture.h"

#include "eval/evaluate.h"

namespace {

using Quiescence = SearchTest;

int standPat(const Position& position) {
    const int score = evaluatePosition(position, -19000, 19000);
    return position.sideToMove == White ? score : -score;
}

TEST_F(Quiescence, StandsPatFromPlyFiftyEvenInCheck) {
    const Position position = load("4k3/8/8/8/8/8/3q4/4K3 w - -", 50);
    EXPECT_NE(PlyStack[50].list.checkInfo(), 0);
    EXPECT_EQ(quiesce(White, -19000, 19000, 50), standPat(position));
}

// In check with one or two replies every reply is searched and a cut-off
// answers beta; with three or more a good stand pat is enough.
TEST_F(Quiescence, ChecksWithFewReplies) {
    // The king must take the queen on e2 (one reply). The stand pat, a queen
    // down, would already reach beta; the reply is searched instead and the
    // cut-off answers beta itself.
    const Position one = load("4k3/8/8/8/8/8/4q3/4K3 w - -", 10);
    ASSERT_GE(standPat(one), -1400);
    EXPECT_EQ(quiesce(White, -1500, -1400, 10), -1400);

    load("7k/8/8/8/8/8/5PPP/r5K1 w - -", 10);
    EXPECT_EQ(quiesce(White, -19000, 19000, 10), 10 - 9999) << "back-rank mate: no reply";

    // Three king moves out of a rook check: a stand pat at beta or better stands.
    const Position free = load("4k3/8/8/8/8/8/8/r3K3 w - -", 10);
    const int own = standPat(free);
    EXPECT_EQ(quiesce(White, own - 100, own - 50, 10), own);
}

// The delta margin drops hopeless captures, even a mating one when it only
// takes a pawn; against a lone piece nothing is dropped; a capture of a piece
// that gives check is kept. (Nxf7 is a smothered mate in every row.)
TEST_F(Quiescence, DeltaMargins) {
    struct Case {
        const char* name;
        const char* fen;
        int alphaAboveStandPat;
        bool mateFound;
    } cases[] = {
        {"pawn capture, three enemy pieces: dropped", "6rk/5ppp/b7/n3N3/8/8/8/2K5 w - -", 1000, false},
        {"pawn capture, two enemy pieces: dropped", "6rk/5ppp/8/n3N3/8/8/8/2K5 w - -", 1000, false},
        {"pawn capture, one enemy piece: kept", "6rk/5ppp/8/4N3/8/8/8/2K5 w - -", 1000, true},
        {"checking bishop capture, three pieces: kept", "6rk/5bpp/8/n3N3/8/8/8/2K5 w - -", 1000, true},
    };
    for (const Case& c : cases) {
        const Position position = load(c.fen, 10);
        const int alpha = standPat(position) + c.alphaAboveStandPat;
        const int score = quiesce(White, alpha, alpha + 100, 10);
        EXPECT_EQ(score, c.mateFound ? 9999 - 11 : alpha) << c.name;
    }
}

TEST_F(Quiescence, ResolvesAnExchange) {
    // Taking the defended knight loses the queen.
    const Position position = load("4k3/8/2p5/3n4/8/8/3Q4/4K3 w - -", 10);
    const int own = standPat(position);
    EXPECT_EQ(quiesce(White, -19000, 19000, 10), own);
    EXPECT_TRUE(samePosition(SearchPosition, position));
    // Undefended, the knight is won.
    const Position free = load("4k3/8/8/3n4/8/8/3Q4/4K3 w - -", 10);
    EXPECT_GT(quiesce(White, -19000, 19000, 10), standPat(free) + 200);
    EXPECT_EQ(PvTable[10].moves[0] & 0x3fff, makeMoveCode(D2, D5, 0, 0));
    EXPECT_TRUE(samePosition(SearchPosition, free));
}

}  // namespace
