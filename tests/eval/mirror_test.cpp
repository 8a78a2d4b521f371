#include <gtest/gtest.h>

#include <cstdlib>

#include "eval/evaluate.h"
#include "eval_test_support.h"

namespace {

class Mirror : public EvalTest {};

// A position and its colour-flipped mirror score as negatives before the final
// rounding. The endings round negative values down in their arithmetic-shift
// scalings, so there the two may differ by the shifts' rounding (at most 3 in
// these positions); the middlegames must match exactly. The rules that are
// asymmetric on purpose are kept out of the positions:
// - a black passed pawn with a white pawn behind it earns Black half the bonus;
// - KingCentre is read unmirrored and differs on h7 and h2 (kings avoid them);
// - a side without pawns has a different empty file span for the outside flags;
// - a score of exactly 0 goes to Black's branch in the pawnless and no-pawn scaling.
struct MirrorCase {
    const char* fen;
    int tolerance;
};

TEST_F(Mirror, FlippedPositionsScoreAsNegatives) {
    const MirrorCase cases[] = {
        {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -", 0},
        {"r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R b KQ -", 0},
        {"2kr3r/ppp2ppp/2n1b3/4P3/1b6/2N2N2/PPP2PPP/R1B1KB1R w KQ -", 0},
        {"rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", 0},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 0},
        {"4r1k1/pp3ppp/2p5/8/2B5/1P3Q2/P4PPP/3q1RK1 w - -", 0},
        {"r4rk1/1b3ppp/p3p3/1p1nq3/3N4/1B2Q3/PP3PPP/R4RK1 w - -", 0},
        {"3r2k1/5ppp/8/8/8/8/1B3PPP/6K1 w - -", 0},
        {"6k1/5pp1/7p/8/3R4/6P1/r4P1P/6K1 w - -", 3},
        {"8/5k2/3p4/2pP1p2/2P2P2/4K3/8/8 w - -", 3},
        {"8/8/4k3/3n4/8/3BK3/4P3/8 w - -", 3},
        {"8/pp3k2/2p5/5B2/8/2b5/PP3K2/8 b - -", 3},
    };
    for (const MirrorCase& c : cases) {
        const std::string mirrored = mirrorFen(c.fen);
        SCOPED_TRACE(std::string(c.fen) + "  /  " + mirrored);
        const int score = evaluateUnrounded(fromFen(c.fen), -30000, 30000);
        clearPawnHash();
        const int flipped = evaluateUnrounded(fromFen(mirrored), -30000, 30000);
        EXPECT_LE(std::abs(flipped + score), c.tolerance) << score << " against " << flipped;
    }
}

TEST_F(Mirror, MirrorHelperFlipsColoursAndSide) {
    EXPECT_EQ(mirrorFen("4k3/8/8/8/8/8/4P3/R3K2R w KQ -"), "r3k2r/4p3/8/8/8/8/8/4K3 b kq -");
}

}  // namespace
