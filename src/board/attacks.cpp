// Attack and check tests. The engine keeps no attack maps: every question is
// answered by looking outward from the square asked about, cheap attackers
// (touching king, pawns, knights) on the mailbox first, then the first
// occupied square of each line, found from the occupancy bitboard.
#include "board/attacks.h"

#include <array>

#include "board/bitboard.h"
#include "board/colour.h"
#include "board/geometry.h"

const int KnightSteps[8] = {-21, -19, -12, -8, 8, 12, 19, 21};
const int DiagonalSteps[4] = {9, -9, -11, 11};
const int OrthogonalSteps[4] = {1, -1, -10, 10};
const int QueenSteps[8] = {1, -1, 9, -9, -10, 10, -11, 11};
const int KingSteps[8] = {1, 9, 10, 11, -1, -9, -10, -11};

namespace {

constexpr std::array<int, 23> OrthogonalTable = [] {
    std::array<int, 23> table{};
    table[11 + 1] = table[11 - 1] = table[11 + 10] = table[11 - 10] = 1;
    return table;
}();



}  // namespace

const int* const IsOrthogonal = OrthogonalTable.data() + 11;
// The step from an edge square towards the middle of the board; 0 elsewhere.
const int16_t InwardStep[128] = {
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,  11,  10,  10,  10,  10,  10,  10,   9,
      0,   0,   1,   0,   0,   0,   0,   0,   0,  -1,
      0,   0,   1,   0,   0,   0,   0,   0,   0,  -1,
      0,   0,   1,   0,   0,   0,   0,   0,   0,  -1,
      0,   0,   1,   0,   0,   0,   0,   0,   0,  -1,
      0,   0,   1,   0,   0,   0,   0,   0,   0,  -1,
      0,   0,   1,   0,   0,   0,   0,   0,   0,  -1,
      0,   0,  -9, -10, -10, -10, -10, -10, -10, -11,
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
};

int firstPieceOnRay(int from, int step, const uint8_t* board, Bitboard occupied, int code1, int code2) {
    const int square = firstOccupiedAlong(occupied, from, step);
    return board[square] == code1 || board[square] == code2 ? square : 0;
}

namespace {

// Does Attacker attack square with a pawn, knight, rook, bishop or queen (the
// king is tested by the callers, who know where it stands)? occupied may
// leave out a piece that is thought lifted.
template <int Attacker>
bool attackedByPieces(const Position& position, Bitboard occupied, int square) {
    using A = Colour<Attacker>;
    const uint8_t* board = position.board;
    // A pawn attacks the two squares diagonally ahead of it, so it stands
    // diagonally behind the attacked square as seen from its own side.
    constexpr int behind = -A::forward;
    if (board[square + behind - 1] == A::pawn || board[square + behind + 1] == A::pawn) return true;
    // The knights' squares are looked at only when any of Attacker's pieces stands on one.
    if (KnightTargets[square] & sideSquares<Attacker>(position))
        for (int step : KnightSteps)
            if (board[square + step] == A::knight) return true;
    auto straight = [&](int cell) { return board[cell] == A::rook || board[cell] == A::queen; };
    auto diagonal = [&](int cell) { return board[cell] == A::bishop || board[cell] == A::queen; };
    return straight(firstOccupied<1>(occupied, square)) || straight(firstOccupied<-1>(occupied, square)) ||
           straight(firstOccupied<-10>(occupied, square)) || straight(firstOccupied<10>(occupied, square)) ||
           diagonal(firstOccupied<9>(occupied, square)) || diagonal(firstOccupied<-9>(occupied, square)) ||
           diagonal(firstOccupied<-11>(occupied, square)) || diagonal(firstOccupied<11>(occupied, square));
}

template <int Attacker>
bool attackedBy(const Position& position, Bitboard occupied, int square) {
    if (KingStepAt[Colour<Attacker>::kingSquare(position) - square]) return true;
    return attackedByPieces<Attacker>(position, occupied, square);
}

template <int Side>
int inCheckOf(const Position& position) {
    if (KingStepAt[position.whitePieces[KingSlot] - position.blackPieces[KingSlot]]) return 1;
    return attackedByPieces<Side ^ 3>(position, occupiedSquares(position), Colour<Side>::kingSquare(position))
               ? 1
               : 0;
}

// Whether a slider of Enemy is the first piece met from king along step.
template <int Enemy>
bool sliderOnLine(const uint8_t* board, Bitboard occupied, int king, int step) {
    using E = Colour<Enemy>;
    const int code = board[firstOccupiedAlong(occupied, king, step)];
    if (IsOrthogonal[step]) return code == E::rook || code == E::queen;
    return code == E::bishop || code == E::queen;
}

template <int Side>
int exposesKing(Position& position, Move move) {
    using C = Colour<Side>;
    const int from = moveFrom(move);
    const int to = moveTo(move);
    if (from >= WhiteShortCastleCode) return 0;
    const int king = C::kingSquare(position);
    const uint8_t* board = position.board;
    const bool enPassant = to == position.epSquare && board[from] == C::pawn;
    const int victimSquare = to - C::forward;   // the pawn taken en passant stands behind the destination

    const int step = DirectionTable[from][king];
    const bool moverLineOpens = step != 0 && DirectionTable[to][king] != step;
    // An en-passant capture also clears the victim's square, which may have
    // been the only piece between the king and an enemy slider.
    const int victimStep = enPassant ? DirectionTable[victimSquare][king] : 0;
    const bool victimLineOpens = victimStep != 0 && DirectionTable[to][king] != victimStep;
    if (!moverLineOpens && !victimLineOpens) return 0;

    // The lines as they are after the move: the mover's square empty and, en
    // passant, the victim's too, with the capturing pawn on the destination,
    // where it may block a line the victim opened. A plain move's destination
    // is off the line it opens, so it needs no change.
    Bitboard occupied = occupiedSquares(position) & ~SquareMask[from];
    if (enPassant) occupied = (occupied & ~SquareMask[victimSquare]) | SquareMask[to];
    const bool exposed = (moverLineOpens && sliderOnLine<Side ^ 3>(board, occupied, king, step)) ||
                         (victimLineOpens && sliderOnLine<Side ^ 3>(board, occupied, king, victimStep));
    return exposed ? 1 : 0;
}

template <int Colour_>
int discoveredAttackerOf(const uint8_t* board, Bitboard occupied, int vacated, int king, int keepStep) {
    using C = Colour<Colour_>;
    const int step = DirectionTable[vacated][king];
    if (step == 0 || step == keepStep) return 0;
    const int square = firstOccupiedAlong(occupied, king, step);
    const int code = board[square];
    if (IsOrthogonal[step]) return code == C::rook || code == C::queen ? square : 0;
    return code == C::bishop || code == C::queen ? square : 0;
}

// Can Side's queen go to the square king + offset and stand there, defended
// and attacked by nothing of the enemy except its king?
template <int Side>
int queenContactCheckOf(Position& position, int king, int offset) {
    using C = Colour<Side>;
    using E = Colour<Side ^ 3>;
    const int queen = C::pieces(position)[QueenSlot];
    if (queen == EmptySlot) return 0;
    const int target = king + offset;
    const uint8_t* board = position.board;
    if (board[target] == Border || C::isOwn(board[target])) return 0;
    const Bitboard occupied = occupiedSquares(position);
    const int step = DirectionTable[queen][target];
    if (step == 0 || firstOccupiedAlong(occupied, target, step) != queen) return 0;

    // Defenders and guards are counted with the queen lifted from its square.
    const Bitboard queenLifted = occupied & ~SquareMask[queen];
    const bool defended = attackedBy<Side>(position, queenLifted, target);
    const bool enemyCovers = attackedByPieces<E::side>(position, queenLifted, target);
    if (!defended || enemyCovers) return 0;
    const Move queenMove = makeMoveCode(queen, target, QueenSlot, 0);
    return exposesKing<Side>(position, queenMove) == 0 ? 1 : 0;
}

}  // namespace

int inCheck(int side, const Position& position) {
    return side == White ? inCheckOf<White>(position) : inCheckOf<Black>(position);
}

int isAttacked(const Position& position, int square, int side) {
    return isAttackedWith(position, occupiedSquares(position), square, side);
}

int isAttackedWith(const Position& position, Bitboard occupied, int square, int side) {
    return (side == White ? attackedBy<Black>(position, occupied, square) : attackedBy<White>(position, occupied, square))
               ? 1
               : 0;
}

int exposesOwnKing(int side, Position& position, Move move) {
    return side == Black ? exposesKing<Black>(position, move) : exposesKing<White>(position, move);
}

int discoveredAttacker(int colour, const uint8_t* board, Bitboard occupied, int vacated, int king, int keepStep) {
    return colour == Black ? discoveredAttackerOf<Black>(board, occupied, vacated, king, keepStep)
                           : discoveredAttackerOf<White>(board, occupied, vacated, king, keepStep);
}

int queenContactCheck(int side, Position& position, int king, int offset) {
    return side == Black ? queenContactCheckOf<Black>(position, king, offset)
                         : queenContactCheckOf<White>(position, king, offset);
}

namespace {

// The quick mate-in-one pattern: Side's queen lands next to an enemy king on
// the edge of the board, where the edge and its own pieces take its flight
// squares.
template <int Side>
int queenContactMateOf(Position& position) {
    using C = Colour<Side>;
    using E = Colour<Side ^ 3>;
    if (C::pieces(position)[QueenSlot] == EmptySlot) return 0;
    const int king = E::kingSquare(position);
    const int inward = InwardStep[king];
    if (inward == 0) return 0;
    if (queenContactCheckOf<Side>(position, king, inward)) return 1;

    const uint8_t* board = position.board;
    auto check = [&](int offset) { return queenContactCheckOf<Side>(position, king, offset) != 0; };
    auto enemyAt = [&](int offset) { return E::isOwn(board[king + offset]); };
    if constexpr (Side == White) {
        if (RankOf[king] != 8) return 0;
        if (inward == 9) return check(-1) || check(10) ? 1 : 0;
        if (inward == 11) return check(1) || check(10) ? 1 : 0;
        if ((enemyAt(9) || board[king + 20] == C::pawn) && check(1)) return 1;
        if (enemyAt(-1) && (board[king + 10] == Empty || enemyAt(9)) && check(11)) return 1;
    } else {
        // Black's edge patterns are not the mirror image of White's: the
        // second one looks at the other side of the king.
        if (RankOf[king] != 1) return 0;
        if (inward == -9) return check(1) || check(-10) ? 1 : 0;
        if (inward == -11) return check(-1) || check(-10) ? 1 : 0;
        if ((enemyAt(-9) || board[king - 20] == C::pawn) && check(-1)) return 1;
        if (enemyAt(-1) && (board[king - 10] == Empty || enemyAt(-11)) && check(-9)) return 1;
    }
    return 0;
}

template <int Side>
int checkInfoOf(const Position& position) {
    using E = Colour<Side ^ 3>;
    const int king = Colour<Side>::kingSquare(position);
    const uint8_t* board = position.board;
    int checker = 0;
    int checkers = 0;
    auto found = [&](int square) {
        checker = square;
        ++checkers;
    };
    constexpr int behind = -E::forward;   // an enemy pawn checks from diagonally in front of the king
    if (board[king + behind - 1] == E::pawn) found(king + behind - 1);
    if (board[king + behind + 1] == E::pawn) found(king + behind + 1);
    for (int step : KnightSteps)
        if (board[king + step] == E::knight) found(king + step);
    const Bitboard occupied = occupiedSquares(position);
    for (int step : QueenSteps) {
        const int square = firstOccupiedAlong(occupied, king, step);
        const int code = board[square];
        if (IsOrthogonal[step] ? code == E::rook || code == E::queen : code == E::bishop || code == E::queen)
            found(square);
    }
    if (checkers > 1) return DoubleCheck;
    return checker;
}

}  // namespace

int queenContactMate(int side, Position& position, int depth) {
    if (depth > 4) return rookQueenMate(side, position) != 0 ? 1 : 0;
    return side == Black ? queenContactMateOf<Black>(position) : queenContactMateOf<White>(position);
}

int checkInfoOfSide(int side, const Position& position) {
    return side == White ? checkInfoOf<White>(position) : checkInfoOf<Black>(position);
}

int checkInfoFor(const Position& position) { return checkInfoOfSide(position.sideToMove, position); }
