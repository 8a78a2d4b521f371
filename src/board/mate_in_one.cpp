// The full mate-in-one test with the rooks and the queen: every checking move
// of those pieces is made in place and the opponent's evasions counted.
#include <initializer_list>

#include "board/attacks.h"
#include "board/colour.h"
#include "board/geometry.h"
#include "board/makemove.h"
#include "board/move_adders.h"
#include "board/movegen.h"
#include "board/position_tail.h"

namespace {

// The checkInfo value the opponent would face after move: the checking square,
// 2 for a double check, 0 for no check. Looks at direct checks by the moved
// piece and, for rook moves, at a line the rook uncovers.
template <int Side>
int checkAfter(Position& position, Move move, int enemyKing) {
    using C = Colour<Side>;
    uint8_t* board = position.board;
    const int from = moveFrom(move);
    const int to = moveTo(move);
    const int piece = board[from];
    const int landing = board[to];
    board[from] = Empty;
    board[to] = static_cast<uint8_t>(piece);
    const Bitboard occupied = (occupiedSquares(position) & ~SquareMask[from]) | SquareMask[to];

    const int towardsKing = DirectionTable[enemyKing][to];
    const bool lineFits = towardsKing != 0 && (piece == C::queen || IsOrthogonal[towardsKing]);
    const bool direct =
        lineFits && firstPieceOnRay(to, towardsKing, board, occupied, board[enemyKing], board[enemyKing]) != 0;
    const int uncovered =
        piece == C::rook ? discoveredAttacker(Side, board, occupied, from, enemyKing, DirectionTable[to][enemyKing]) : 0;

    board[to] = static_cast<uint8_t>(landing);
    board[from] = static_cast<uint8_t>(piece);
    if (direct && uncovered) return DoubleCheck;
    if (direct) return to;
    return uncovered;
}

template <int Side>
Move rookQueenMateOf(Position& position) {
    using C = Colour<Side>;
    using E = Colour<Side ^ 3>;
    MoveList candidates;
    clearCounts(candidates);
    const uint8_t* pieces = C::pieces(position);
    for (int slot : {QueensideRookSlot, KingsideRookSlot}) {
        if (pieces[slot] == EmptySlot) continue;
        for (int step : OrthogonalSteps) walkAll<Side>(position.board, candidates, pieces[slot], step, moveBase(pieces[slot], slot));
    }
    if (pieces[QueenSlot] != EmptySlot)
        for (int step : QueenSteps)
            walkAll<Side>(position.board, candidates, pieces[QueenSlot], step, moveBase(pieces[QueenSlot], QueenSlot));

    const int enemyKing = E::kingSquare(position);
    Move mate = 0;
    auto tryCandidate = [&](Move move) {
        if (mate) return;
        if ((position.board[moveTo(move)] & 7) == KingType) return;   // only in an impossible position
        if (exposesOwnKing(Side, position, move)) return;
        const int info = checkAfter<Side>(position, move, enemyKing);
        if (!info) return;
        PositionTail tail;
        saveTail(position, tail);
        uint32_t changed, prior;
        makeMove(position, move, changed, prior, QueenType);
        // A move that leaves the own king attacked (the side was in check) mates nothing.
        const bool legal = !inCheck(Side, position);
        MoveList replies;
        replies.checkInfo() = info;
        if (legal) generateEvasions(E::side, position, replies);
        restoreSquares(position, changed, prior);
        restoreTail(position, tail);
        if (legal && replies.captureCount() + replies.quietCount() == 0) mate = move;
    };
    forEachMove(candidates, tryCandidate);
    return mate;
}

}  // namespace

Move rookQueenMate(int side, Position& position) {
    return side == Black ? rookQueenMateOf<Black>(position) : rookQueenMateOf<White>(position);
}
