/*
 * Tells whether a move gives check before it is made: 0 for none, the checking piece's square for
 * one checker, DoubleCheck for two. The moved piece's own attack and the lines it opens are
 * examined separately and then combined, while castling takes its own path. Cells are changed on
 * the real board during the test and put back before returning, so nothing else may read the
 * position meanwhile.
 */
#include "search/gives_check.h"

#include "board/colour.h"
#include "eval/tables.h"

namespace {

bool isOrthogonalStep(int step) { return step == 1 || step == -1 || step == 10 || step == -10; }

// Nothing stands between the two squares along their common line.
bool clearLine(const uint8_t* board, int from, int to, int step) {
    // step must lead from from to to, or the loop runs past the target.
    for (int square = from + step; square != to; square += step)
        if (board[square] != Empty) return false;
    return true;
}

// Does a piece of this type standing on square attack target?
template <int Side>
bool attacksFrom(const uint8_t* board, int type, int square, int target) {
    using Us = Colour<Side>;
    // A pawn attacks the two squares diagonally ahead, whatever stands there.
    if (type == PawnType) return target == square + Us::forward - 1 || target == square + Us::forward + 1;
    if (type == KnightType) return KnightStepAt[target - square] != 0;
    // A king never gives check itself; its move can only uncover a slider.
    if (type == KingType) return false;
    // The step runs from square towards target. A queen passes both filters below, as either kind
    // of line suits it.
    const int step = DirectionTable[target][square];
    if (step == 0) return false;
    const bool orthogonal = isOrthogonalStep(step);
    if (type == RookType && !orthogonal) return false;
    if (type == BishopType && orthogonal) return false;
    return clearLine(board, square, target, step);
}

// The own slider uncovered on the enemy king by emptying vacated, unless the
// piece lands on the same line (keepStep); 0 if none.
template <int Side>
int uncoveredSlider(const uint8_t* board, int vacated, int king, int destination) {
    using Us = Colour<Side>;
    // This step runs outward from the king. With the king on 55, a piece going from 75 to 85 keeps
    // step 10 and still blocks the line.
    const int step = DirectionTable[vacated][king];
    if (step == 0 || DirectionTable[destination][king] == step) return 0;
    // The caller must have emptied vacated already, or the walk would stop there.
    int square = king + step;
    while (board[square] == Empty) square += step;
    const int code = board[square];
    if (code == Us::queen) return square;
    return code == (isOrthogonalStep(step) ? Us::rook : Us::bishop) ? square : 0;
}

template <int Side>
int castlingCheck(Position& position, Move move, int king) {
    using Us = Colour<Side>;
    // Only the rook can give check. The king's old square is emptied because the rook may look
    // through it, as from f1 along the rank to b1; the rook itself need not be placed, since the
    // scan starts beside rookTo.
    const int kingFrom = Side == White ? E1 : E8;
    const int kingTo = moveTo(move);
    const bool shortSide = kingTo == (Side == White ? G1 : G8);
    const int rookTo = kingTo + (shortSide ? -1 : 1);
    uint8_t* board = position.board;
    const uint8_t savedFrom = board[kingFrom], savedTo = board[kingTo];
    board[kingFrom] = Empty;
    board[kingTo] = Us::king;
    const bool check = attacksFrom<Side>(board, RookType, rookTo, king);
    board[kingFrom] = savedFrom;
    board[kingTo] = savedTo;
    return check ? rookTo : 0;
}

}  // namespace

template <int Side>
int givesCheck(Position& position, Move move) {
    using Us = Colour<Side>;
    using Them = Colour<Us::enemy>;
    const int king = Them::kingSquare(position);
    if (isCastling(move)) return castlingCheck<Side>(position, move, king);

    uint8_t* board = position.board;
    const int from = moveFrom(move), to = moveTo(move);
    const int mover = board[from];
    int type = mover & 7;
    const int lastRankRow = Side == White ? 8 : 1;
    // A promoting pawn attacks as the new piece, so the type is switched before the direct test.
    if (type == PawnType && RankOf[to] == lastRankRow) type = movePromotion(move);

    // An en-passant capture lifts the captured pawn as well.
    int victim = 0;
    if (type == PawnType && to == position.epSquare && board[to] == Empty) victim = to - Us::forward;

    // The piece is lifted but not set down on to: the direct scan starts from that square, and
    // uncoveredSlider allows for it through destination.
    board[from] = Empty;
    uint8_t victimCode = 0;
    if (victim) {
        victimCode = board[victim];
        board[victim] = Empty;
    }
    const int direct = attacksFrom<Side>(board, type, to, king) ? to : 0;
    int discovered = uncoveredSlider<Side>(board, from, king, to);
    if (victim) {
        // If both pawns stood between a rook and the king on one rank, both scans find the same
        // rook, which is one check. Two different sliders are marked -1.
        const int second = uncoveredSlider<Side>(board, victim, king, to);
        if (!discovered) discovered = second;
        else if (second && second != discovered) discovered = -1;
    }
    board[from] = static_cast<uint8_t>(mover);
    if (victim) board[victim] = victimCode;

    // A direct check together with an uncovered one also makes two checkers.
    if (discovered < 0 || (direct && discovered)) return DoubleCheck;
    return direct ? direct : discovered;
}

template int givesCheck<White>(Position&, Move);
template int givesCheck<Black>(Position&, Move);

// For callers that know the side only at run time; side is the one making the move.
int givesCheck(int side, Position& position, Move move) {
    return side == White ? givesCheck<White>(position, move) : givesCheck<Black>(position, move);
}
