/*
 * Checks the deferred generation of quiet moves against the full generator. samplePositions widens
 * a few FENs to the positions one legal move away, and wholeList gives the complete list used as
 * reference. The tests compare the recognition of single quiet moves, the count up to a limit, and
 * the sequence made of the front part plus the quiet moves appended later. Positions in check are
 * skipped in these comparisons, because the reference list is built with checkInfo at 0.
 */
#include "search/deferred_quiets.h"

#include <algorithm>
#include <string>
#include <vector>

#include "../board/move_test_support.h"
#include "board/attacks.h"
#include "board/makemove.h"
#include "search/ordering.h"

namespace {

using DeferredQuiets = BoardTest;

// Castling both ways and through attacked squares, en passant, pawns on
// their second and seventh ranks, promoted pieces in pawn slots, both sides.
const char* const Fens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
    "r3k2r/1P4P1/8/2pP4/8/8/p5p1/R3K2R w KQkq c6 0 1",
    "r3k2r/pppq1ppp/2n2n2/3pp3/1b2P3/2NP1N2/PPPBQPPP/R3K2R b KQkq - 0 1",
    "r3k2r/8/8/8/8/2b5/8/R3K2R w KQkq - 0 1",
    "4k3/8/8/8/8/8/8/QQ2K2Q w - - 0 1",
    "1n2k1n1/8/8/8/3pP3/8/8/R3K3 b Q e3 0 1",
};

// The positions after each legal move of each FEN, and the FENs themselves.
std::vector<Position> samplePositions() {
    std::vector<Position> positions;
    for (const char* fen : Fens) {
        const Position root = fromFen(fen);
        positions.push_back(root);
        Move moves[256];
        const int count = generateLegalMoves(root, moves);
        for (int k = 0; k < count; ++k) {
            // Each move is played on a fresh copy of the root, so nothing has to be undone and
            // changed and prior can be dropped.
            Position after = root;
            uint32_t changed, prior;
            makeMove(after, moves[k], changed, prior, movePromotion(moves[k]));
            positions.push_back(after);
        }
    }
    return positions;
}

bool notInCheck(const Position& position) { return inCheck(position.sideToMove, position) == 0; }

// Takes the position by value, so the generator works on a copy. checkInfo is set before the call;
// 0 stands for no check, so callers pass only positions that notInCheck accepted.
MoveList wholeList(Position position) {
    MoveList list{};
    list.checkInfo() = 0;
    generateMoves(position.sideToMove, position, list);
    return list;
}

Move quietWord(const Position& position, Move move) {
    return position.sideToMove == White ? generatedQuietWord<White>(position, move)
                                        : generatedQuietWord<Black>(position, move);
}

TEST_F(DeferredQuiets, RecognisesExactlyTheGeneratedQuietMoves) {
    // Every from, to and promotion field a table move could name.
    std::vector<int> origins = {WhiteShortCastleCode, WhiteLongCastleCode, BlackShortCastleCode,
                                BlackLongCastleCode, 0};
    // The numbers from A8 to H1 include some that are no square; RankOf is 0 there and they are
    // left out.
    for (int square = A8; square <= H1; ++square)
        if (RankOf[square] != 0) origins.push_back(square);
    int checked = 0;
    for (const Position& position : samplePositions()) {
        if (!notInCheck(position)) continue;
        const MoveList list = wholeList(position);
        for (int k = 1; k <= list.quietCount(); ++k)
            ASSERT_EQ(quietWord(position, list.quiet(k)), list.quiet(k)) << coordinates(list.quiet(k));
        for (int from : origins)
            for (int to = 0; to < 128; ++to)
                for (int field = 0; field < 4; ++field) {
                    // The key holds from in bits 0 to 6, to in bits 7 to 13 and the promotion
                    // field above them: 20, 36 and 3 give 20 + 4608 + 49152 = 53780.
                    const Move candidate = from + (to << 7) + (field << 14);
                    bool listed = false;
                    for (int k = 1; k <= list.quietCount() && !listed; ++k)
                        listed = (list.quiet(k) & MoveKeyMask) == candidate;
                    const Move word = quietWord(position, candidate);
                    // Tested in both directions: a listed key must give a word, and a key the
                    // generator did not produce must give NoMove.
                    ASSERT_EQ(word != NoMove, listed) << from << " " << to << " " << field;
                    if (listed) ++checked;
                }
    }
    EXPECT_GT(checked, 1000);
}

TEST_F(DeferredQuiets, CountsQuietMovesUpToTheLimit) {
    for (const Position& position : samplePositions()) {
        if (!notInCheck(position)) continue;
        const int all = wholeList(position).quietCount();
        // The small limits test the cap, 500 the full count: the 20 quiet moves of the initial
        // position give 1, 2, 3 and 20.
        for (int limit : {1, 2, 3, 500}) {
            const int counted = position.sideToMove == White ? quietMovesUpTo<White>(position, limit)
                                                             : quietMovesUpTo<Black>(position, limit);
            ASSERT_EQ(counted, std::min(all, limit)) << quietTexts(wholeList(position));
        }
    }
    // Blocked pawns: only the king's steps to empty squares count (a2 is a
    // capture in the second position).
    EXPECT_EQ(quietMovesUpTo<White>(fromFen("k7/8/8/8/8/p7/P7/K7 w - - 0 1"), 3), 2);
    EXPECT_EQ(quietMovesUpTo<White>(fromFen("k7/8/8/8/8/1p6/pP6/K7 w - - 0 1"), 3), 1);
}

std::vector<Move> sequence(const MoveList& list) {
    std::vector<Move> moves;
    for (int i = 0; i < orderedCount(list); ++i) moves.push_back(orderedMove(list, i));
    return moves;
}

TEST_F(DeferredQuiets, TheLoopMeetsTheSameMovesInTheSameOrder) {
    int deferred = 0, withHashQuiet = 0, withKiller = 0;
    const Move foreign = makeMoveCode(E2, E4, 3, 3);   // a pawn's double step, from another game
    for (const Position& position : samplePositions()) {
        if (!notInCheck(position)) continue;
        const MoveList whole = wholeList(position);
        std::vector<Move> candidates = {NoMove, foreign, WhiteShortCastle, BlackLongCastle};
        // The first, third and last quiet moves become candidates; the test on k drops those a
        // short list does not have.
        for (int k : {1, 3, whole.quietCount()})
            if (k >= 1 && k <= whole.quietCount()) candidates.push_back(whole.quiet(k));
        if (whole.captureCount() > 0) candidates.push_back(whole.capture(1));
        for (Move hashMove : candidates)
            for (Move killer : candidates) {
                Position eager = position;
                MoveList expected = wholeList(eager);
                orderCaptures(expected, eager);
                addKnightPromotions(expected, eager);
                // The table move is cut to its key bits for both orderings, while the killer keeps
                // its whole word.
                const Move tableMove = hashMove == NoMove ? NoMove : (hashMove & MoveKeyMask);
                mergeOrdered(tableMove, expected, killer);

                Position lazy = position;
                PlyRecord record{};
                record.list.checkInfo() = 0;
                const bool waits = position.sideToMove == White
                                       ? orderFrontDeferringQuiets<White>(lazy, record, tableMove, killer)
                                       : orderFrontDeferringQuiets<Black>(lazy, record, tableMove, killer);
                if (!waits) continue;
                ++deferred;
                withHashQuiet += record.frontQuiets[0] != NoMove;
                withKiller += record.frontQuiets[1] != NoMove;
                const int total = orderedCount(expected);
                ASSERT_EQ(frontCount(record.list), frontCount(expected));
                // Before the quiet moves exist their number matters only up to 3: a total of 17
                // gives 3, a total of 2 gives 2.
                ASSERT_EQ(record.leastMoveCount, std::min(total, 3));
                const std::vector<Move> all = sequence(expected);
                const std::vector<Move> front(all.begin(), all.begin() + frontCount(expected));
                // Until the append the record holds the front alone. Afterwards the whole sequence
                // must match, so a hash move or killer already in front must not appear again
                // among the quiet moves.
                ASSERT_EQ(sequence(record.list), front);
                if (position.sideToMove == White) appendDeferredQuiets<White>(lazy, record);
                else appendDeferredQuiets<Black>(lazy, record);
                ASSERT_EQ(sequence(record.list), all);
                ASSERT_EQ(record.quietsPending, 0);
            }
    }
    // Without these minimums the test would also pass if nearly every case were skipped as not
    // deferred.
    EXPECT_GT(deferred, 1000);
    EXPECT_GT(withHashQuiet, 100);
    EXPECT_GT(withKiller, 100);
}

TEST_F(DeferredQuiets, APawnAboutToPromoteGeneratesEverythingAtOnce) {
    // Its knight promotion joins the quiet moves.
    Position position = fromFen("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    PlyRecord record{};
    record.list.checkInfo() = 0;
    EXPECT_FALSE(orderFrontDeferringQuiets<White>(position, record, NoMove, NoMove));
}

}  // namespace
