// Move generation by piece list, one body per colour. The emission order is
// fixed (castling, slots 0..7, knights, bishops, rooks, queen, king; steps in
// the orders of the step tables): the search meets moves in this order before
// it sorts them, so node counts depend on it.
#include "board/movegen.h"

#include <initializer_list>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/colour.h"
#include "board/geometry.h"
#include "board/makemove.h"
#include "board/move_adders.h"

namespace {

// The generators' writer: the counts live in registers while a list is
// filled and are stored once at the end. Same capacities and overflow rules
// as the list's own adders: a capture that finds its part full goes on in the
// quiet part, a move that finds the quiet part full is dropped.
struct Emitter {
    int32_t* entry;
    int quiets = 0;
    int captures = 0;

    explicit Emitter(MoveList& list) : entry(list.entry) {}
    void quiet(Move move) {
        if (quiets < MaxQuiets) entry[QuietBase + ++quiets] = move;
    }
    void quiet(int to, int base) { quiet(to * 128 + base); }
    void capture(int to, int base) {
        if (captures < MaxCaptures) entry[CaptureBase + ++captures] = to * 128 + base;
        else quiet(to, base);
    }
    void finish() {
        entry[0] = quiets;
        entry[1] = captures;
        entry[ExtensionCarryEntry] = 0;
    }
};

template <int Side>
struct Generator {
    using C = Colour<Side>;
    using E = Colour<Side ^ 3>;
    static constexpr int forward = C::forward;
    // Pawn captures: White takes towards the a-file side first (−11, −9),
    // Black towards the h-file side first (+11, +9).
    static constexpr int firstCaptureStep = Side == White ? -11 : 11;
    static constexpr int secondCaptureStep = Side == White ? -9 : 9;
    static constexpr int backRankShift = Side == White ? A1 - A8 : 0;   // from the 8th rank to the own back rank
    static constexpr int kingHome = E8 + backRankShift;
    static constexpr Move shortCastle = Side == White ? WhiteShortCastle : BlackShortCastle;
    static constexpr Move longCastle = Side == White ? WhiteLongCastle : BlackLongCastle;

    static int relativeRank(int square) { return C::relativeRank(RankOf[square]); }

    // A pawn may take en passant onto the recorded square only when it lies on
    // the capturing side's 6th rank with an enemy pawn behind it; anything else
    // came from a malformed set-up and is not a capture.
    static bool enPassantTarget(const Position& position, int square) {
        return square == position.epSquare && relativeRank(square) == 6 &&
               position.board[square - forward] == E::pawn;
    }

    static bool pawnTakes(const Position& position, int square) {
        return C::isEnemy(position.board[square]) || enPassantTarget(position, square);
    }

    static void castling(Position& position, Emitter& list) {
        const uint8_t* board = position.board;
        const int lost = C::castleLost(position);
        if (board[kingHome] != C::king) return;
        if (!(lost & KingsideLost) && board[kingHome + 1] == Empty && board[kingHome + 2] == Empty &&
            board[kingHome + 3] == C::rook && !isAttacked(position, kingHome + 1, Side))
            list.quiet(shortCastle);
        if (!(lost & QueensideLost) && board[kingHome - 1] == Empty && board[kingHome - 2] == Empty &&
            board[kingHome - 3] == Empty && board[kingHome - 4] == C::rook &&
            !isAttacked(position, kingHome - 1, Side))
            list.quiet(longCastle);
    }

    static void pawnMoves(const Position& position, Emitter& list, int from, int slot) {
        const uint8_t* board = position.board;
        const int base = moveBase(from, slot) + PawnPromotionField;
        const int ahead = from + forward;
        if (board[ahead] == Empty) {
            if (relativeRank(from) == 7) {
                list.capture(ahead, base);   // promotions are tried with the captures
            } else {
                list.quiet(ahead, base);
                if (relativeRank(from) == 2 && board[ahead + forward] == Empty) list.quiet(ahead + forward, base);
            }
        }
        if (pawnTakes(position, from + firstCaptureStep)) list.capture(from + firstCaptureStep, base);
        if (pawnTakes(position, from + secondCaptureStep)) list.capture(from + secondCaptureStep, base);
    }

    static void pawnCaptures(const Position& position, Bitboard enemy, Emitter& list, int from, int slot) {
        // Most pawns have nothing to take, no en-passant square beside them
        // and no promotion ahead.
        if (!(PawnCaptureTargets<Side>[from] & enemy) && position.epSquare == NoEpSquare && relativeRank(from) != 7)
            return;
        const int base = moveBase(from, slot) + PawnPromotionField;
        if (pawnTakes(position, from + firstCaptureStep)) list.capture(from + firstCaptureStep, base);
        if (pawnTakes(position, from + secondCaptureStep)) list.capture(from + secondCaptureStep, base);
        if (relativeRank(from) == 7 && position.board[from + forward] == Empty) list.capture(from + forward, base);
    }

    // A knight's or the king's moves; only captures are looked for when no
    // enemy piece stands within its reach.
    template <bool CapturesOnly>
    static void stepMoves(const uint8_t* board, Emitter& list, int from, int slot, const int* steps, int count,
                          Bitboard enemyInReach) {
        if (CapturesOnly && !enemyInReach) return;
        const int base = moveBase(from, slot);
        for (int k = 0; k < count; ++k) {
            const int to = from + steps[k];
            if (C::isEnemy(board[to])) list.capture(to, base);
            else if (!CapturesOnly && board[to] == Empty) list.quiet(to, base);
        }
    }

    // Every empty square along the step is a quiet move; the first occupied
    // square a capture when it holds an enemy piece. The occupancy gives that
    // square at once; a ray with nothing on it ends at the border cell past
    // the edge, which is no enemy.
    template <bool CapturesOnly, int Step>
    static void ray(const uint8_t* board, Bitboard occupied, Bitboard enemy, Emitter& list, int from, int base) {
        if constexpr (CapturesOnly) {
            const int target = enemyFirstOn<Step>(occupied, enemy, from);
            if (target) list.capture(target, base);
        } else {
            const int stop = firstOccupiedOrEdge<Step>(occupied, from);
            for (int to = from + Step; to != stop; to += Step) list.quiet(to, base);
            if (C::isEnemy(board[stop])) list.capture(stop, base);
        }
    }

    // The rays in the orders of the step tables (DiagonalSteps,
    // OrthogonalSteps, QueenSteps).
    template <bool CapturesOnly, int... Steps>
    static void rays(const uint8_t* board, Bitboard occupied, Bitboard enemy, Emitter& list, int from, int slot) {
        const int base = moveBase(from, slot);
        (ray<CapturesOnly, Steps>(board, occupied, enemy, list, from, base), ...);
    }

    // The moves of a bishop, knight, rook or queen, by its type.
    template <bool CapturesOnly>
    static void pieceMoves(const uint8_t* board, Bitboard occupied, Bitboard enemy, Emitter& list, int from, int slot,
                           int type) {
        switch (type) {
        case KnightType:
            stepMoves<CapturesOnly>(board, list, from, slot, KnightSteps, 8, KnightTargets[from] & enemy);
            break;
        case BishopType: rays<CapturesOnly, 9, -9, -11, 11>(board, occupied, enemy, list, from, slot); break;
        case RookType: rays<CapturesOnly, 1, -1, -10, 10>(board, occupied, enemy, list, from, slot); break;
        case QueenType: rays<CapturesOnly, 1, -1, 9, -9, -10, 10, -11, 11>(board, occupied, enemy, list, from, slot); break;
        default: break;
        }
    }

    template <bool CapturesOnly>
    static void pieceListMoves(Position& position, Emitter& list) {
        const uint8_t* pieces = C::pieces(position);
        const uint8_t* board = position.board;
        const Bitboard occupied = occupiedSquares(position);
        const Bitboard enemy = sideSquares<E::side>(position);
        // Slots 0..7 hold pawns, promoted pieces and pieces beyond the standard set.
        for (int slot = FirstPawnSlot; slot <= LastPawnSlot; ++slot) {
            const int from = pieces[slot];
            if (from == EmptySlot) continue;
            const int type = board[from] & 7;
            if (type == PawnType) {
                if constexpr (CapturesOnly) pawnCaptures(position, enemy, list, from, slot);
                else pawnMoves(position, list, from, slot);
            } else {
                pieceMoves<CapturesOnly>(board, occupied, enemy, list, from, slot, type);
            }
        }
        // The fixed slots always hold the piece they are named for.
        static constexpr int fixedTypes[8] = {KnightType, KnightType, BishopType, BishopType,
                                              RookType,   RookType,   QueenType,  KingType};
        for (int slot = FirstKnightSlot; slot <= KingSlot; ++slot) {
            const int from = pieces[slot];
            if (from == EmptySlot) continue;
            if (slot == KingSlot)
                stepMoves<CapturesOnly>(board, list, from, slot, KingSteps, 8, KingTargets[from] & enemy);
            else
                pieceMoves<CapturesOnly>(board, occupied, enemy, list, from, slot, fixedTypes[slot - FirstKnightSlot]);
        }
    }

    static void all(Position& position, MoveList& list) {
        Emitter emitter(list);
        if (list.checkInfo() == 0) castling(position, emitter);
        pieceListMoves<false>(position, emitter);
        emitter.finish();
    }

    static void captures(Position& position, MoveList& list) {
        Emitter emitter(list);
        pieceListMoves<true>(position, emitter);
        emitter.finish();
    }

    // ---- Check evasions: only legal moves are emitted. ----

    static int slotOf(const Position& position, int square) {
        const uint8_t* pieces = C::pieces(position);
        for (int slot = 0; slot < QueenSlot; ++slot)
            if (pieces[slot] == square) return slot;
        return QueenSlot;
    }

    // Appends from → to unless moving the piece uncovers the own king.
    static void addEvasion(Position& position, MoveList& list, int from, int to, bool capture, int promotionField) {
        const int base = moveBase(from, slotOf(position, from)) + promotionField;
        if (exposesOwnKing(Side, position, to * 128 + base)) return;
        if (capture) addCapture(list, to, base);
        else addQuiet(list, to, base);
    }

    // Every piece other than the king and the pawns' pushes that can reach
    // target: knights, then the first bishop or queen on each diagonal, then
    // the first rook or queen on each line.
    static void piecesReaching(Position& position, MoveList& list, int target, bool capture) {
        const uint8_t* board = position.board;
        const Bitboard occupied = occupiedSquares(position);
        for (int step : KnightSteps)
            if (board[target + step] == C::knight) addEvasion(position, list, target + step, target, capture, 0);
        for (int step : DiagonalSteps) {
            const int from = firstPieceOnRay(target, step, board, occupied, C::bishop, C::queen);
            if (from) addEvasion(position, list, from, target, capture, 0);
        }
        for (int step : OrthogonalSteps) {
            const int from = firstPieceOnRay(target, step, board, occupied, C::rook, C::queen);
            if (from) addEvasion(position, list, from, target, capture, 0);
        }
    }

    static void kingEvasions(Position& position, MoveList& list, int king) {
        const uint8_t* board = position.board;
        const int base = moveBase(king, KingSlot);
        // The king is lifted for the test so that a slider's line through its
        // square counts beyond it.
        const Bitboard kingLifted = occupiedSquares(position) & ~SquareMask[king];
        for (int step : KingSteps) {
            const int to = king + step;
            const int code = board[to];
            if (code != Empty && !C::isEnemy(code)) continue;
            if (isAttackedWith(position, kingLifted, to, Side)) continue;
            if (code == Empty) addQuiet(list, to, base);
            else addCapture(list, to, base);
        }
    }

    static void evasions(Position& position, MoveList& list) {
        clearCounts(list);
        const int king = C::kingSquare(position);
        const uint8_t* board = position.board;
        int checker = list.checkInfo();
        // A caller that passed a plain in-check flag instead of the checker's
        // square gets the checker looked up, so that no test reads off the board.
        if (checker != DoubleCheck && (checker < A8 || checker > H1 || !C::isEnemy(board[checker])))
            checker = checkInfoOfSide(Side, position);
        if (checker == DoubleCheck || checker == 0) {
            kingEvasions(position, list, king);
            return;
        }
        for (int step : {firstCaptureStep, secondCaptureStep}) {
            const int from = checker - step;
            if (board[from] == C::pawn) addEvasion(position, list, from, checker, true, PawnPromotionField);
        }
        if (checker == position.epSquare - forward && enPassantTarget(position, position.epSquare)) {
            for (int aside : {-1, 1})
                if (board[checker + aside] == C::pawn)
                    addEvasion(position, list, checker + aside, position.epSquare, true, 0);
        }
        piecesReaching(position, list, checker, true);
        kingEvasions(position, list, king);
        if (KingOrKnightStepAt[king - checker]) return;

        const int step = DirectionTable[king][checker];   // from the checker towards the king
        for (int square = checker + step; square != king && board[square] == Empty; square += step) {
            const int pusher = square - forward;
            if (board[pusher] == C::pawn) addEvasion(position, list, pusher, square, false, PawnPromotionField);
            if (relativeRank(square) == 4 && board[pusher] == Empty && board[pusher - forward] == C::pawn)
                addEvasion(position, list, pusher - forward, square, false, PawnPromotionField);
            piecesReaching(position, list, square, false);
        }
    }
};

template <int Side>
int legalMoves(const Position& position, Move* moves) {
    MoveList list;
    list.checkInfo() = inCheck(Side, position);
    Position work = position;
    Generator<Side>::all(work, list);
    int count = 0;
    forEachMove(list, [&](Move move) {
        Position after = position;
        uint32_t changed, prior;
        makeMove(after, move, changed, prior, QueenType);
        if (!inCheck(Side, after) && count < 256) moves[count++] = move;
    });
    return count;
}

}  // namespace

void generateWhiteMoves(Position& position, MoveList& list) { Generator<White>::all(position, list); }
void generateBlackMoves(Position& position, MoveList& list) { Generator<Black>::all(position, list); }
void generateWhiteCaptures(Position& position, MoveList& list) { Generator<White>::captures(position, list); }
void generateBlackCaptures(Position& position, MoveList& list) { Generator<Black>::captures(position, list); }
void generateWhiteEvasions(Position& position, MoveList& list) { Generator<White>::evasions(position, list); }
void generateBlackEvasions(Position& position, MoveList& list) { Generator<Black>::evasions(position, list); }

void generateMoves(int side, Position& position, MoveList& list) {
    if (side == White) generateWhiteMoves(position, list);
    else generateBlackMoves(position, list);
}

void generateCaptures(int side, Position& position, MoveList& list) {
    if (side == White) generateWhiteCaptures(position, list);
    else generateBlackCaptures(position, list);
}

void generateEvasions(int side, Position& position, MoveList& list) {
    if (side == White) generateWhiteEvasions(position, list);
    else generateBlackEvasions(position, list);
}

int generateLegalMoves(const Position& position, Move* moves) {
    return position.sideToMove == White ? legalMoves<White>(position, moves) : legalMoves<Black>(position, moves);
}
