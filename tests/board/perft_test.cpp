#include <gtest/gtest.h>

#include "board/perft.h"
#include "move_test_support.h"

namespace {

class Perft : public BoardTest {};

// The search filters legality before making a move (evasions in check, the
// square test for king moves, the pin test for the rest), and the fast counter
// decides it from the king's pins and checks without making the last ply:
// counting the tree either way must give the same leaves as making every move
// on a copy.
TEST_F(Perft, FastAndSearchPathAgreeWithCopyMake) {
    struct Case {
        const char* name;
        const char* fen;
        int depth;
    };
    const Case cases[] = {
        {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4},
        {"castling, pins and en passant", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3},
        {"rank pins across an en-passant capture", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5},
        {"promotions and checks", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3},
        {"mirrored, Black to move", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3},
        {"promotion with capture and check", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3},
        {"en passant victim shields the king diagonally", "7k/1b6/8/3pP3/8/8/6K1/8 w - d6 0 1", 4},
        {"double checks and discovered checks", "4k3/8/8/8/1b2r3/8/3R4/4K3 w - -", 4},
        {"evasions with many blockers", "4k3/r1n5/3n4/3p1p2/4R2r/8/6b1/1K6 b - -", 3},
        {"a promotion that blocks a check", "K6r/3P4/8/8/8/8/8/7k w - - 0 1", 3},
    };
    for (const Case& c : cases) {
        Position position = fromFen(c.fen);
        const Position before = position;
        const uint64_t byCopy = perftCopyCount(position, c.depth);
        EXPECT_GT(byCopy, 0u) << c.name;
        EXPECT_EQ(perftCount(position, c.depth), byCopy) << c.name;
        EXPECT_EQ(perftSearchPathCount(position, c.depth), byCopy) << c.name;
        EXPECT_TRUE(samePosition(position, before)) << c.name << ": every move taken back";
    }
}

TEST_F(Perft, KnownCounts) {
    Position position = fromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    EXPECT_EQ(perftCount(position, 1), 48u);
    EXPECT_EQ(perftCount(position, 2), 2039u);
    EXPECT_EQ(perftCount(position, 0), 1u);
    // Two king moves and the four pieces of the pawn that blocks on d8.
    EXPECT_EQ(perftCount(fromFen("K6r/3P4/8/8/8/8/8/7k w - - 0 1"), 1), 6u);
}

}  // namespace
