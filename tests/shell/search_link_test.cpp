#include "shell/search_link.h"

#include <gtest/gtest.h>

#include "../board/move_test_support.h"
#include "board/notation.h"

namespace {

class ProbeMove : public BoardTest {};

// The expected reply is tried on a copy of the game position; the next search
// must still see the game's own promotion choice and last trade.
TEST_F(ProbeMove, PlaysTheMoveAndLeavesTheReaderStateAsItWas) {
    // Nxd5 trades a knight for a knight: the notation reader takes it as the last trade.
    const Position game = fromFen("4k3/8/8/3n4/8/4N3/8/4K3 w - - 0 1");
    const Move trade = squareNamed("e3") + (squareNamed("d5") << 7);
    Position read = game;
    lastTradeSquare = 0;
    ASSERT_EQ(playMoveCode(read, trade, 0), 1);
    ASSERT_EQ(lastTradeSquare, squareNamed("d5")) << "the fixture is an even trade";

    lastTradeSquare = 0;
    pendingPromotion = RookType;
    Position probe = game;
    EXPECT_EQ(probeMove(probe, trade), 1);
    EXPECT_TRUE(samePosition(probe, read));
    EXPECT_EQ(lastTradeSquare, 0);
    EXPECT_EQ(pendingPromotion, RookType);
    pendingPromotion = QueenType;
}

}  // namespace
