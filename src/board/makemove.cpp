#include "board/makemove.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/bitboard.h"
#include "board/colour.h"
#include "board/geometry.h"
#include "board/keys.h"
#include "board/piece_tables.h"

namespace {

// Exit status after an impossible position (a king about to be captured).
constexpr int ImpossiblePositionExit = 2;
// Installed once at start-up, before the search thread exists.
ImpossibleMoveReporter impossibleMoveReporter = nullptr;
// Captures between pieces closer in value than this are even trades.
constexpr int EvenTradeMargin = 70;
constexpr int DoubleStepDistance = 12;

template <int Side>
const uint32_t* pawnKeys() {
    if constexpr (Side == White) return WhitePawnKeys;
    else return BlackPawnKeys;
}

struct CastlingMove {
    int kingFrom, kingTo, rookFrom, rookTo, rookSlot;
};

CastlingMove castlingOf(int code) {
    switch (code) {
        case WhiteShortCastleCode: return {E1, G1, H1, F1, KingsideRookSlot};
        case WhiteLongCastleCode: return {E1, C1, A1, D1, QueensideRookSlot};
        case BlackShortCastleCode: return {E8, G8, H8, F8, KingsideRookSlot};
        default: return {E8, C8, A8, D8, QueensideRookSlot};
    }
}

template <int Side>
int castle(Position& p, int code, uint32_t& changedSquares, uint32_t& priorContents) {
    using C = Colour<Side>;
    const CastlingMove c = castlingOf(code);
    uint8_t* board = p.board;
    p.epSquare = NoEpSquare;
    changedSquares = c.kingFrom | c.kingTo << 8 | c.rookFrom << 16 | static_cast<uint32_t>(c.rookTo) << 24;
    priorContents = board[c.kingFrom] | board[c.kingTo] << 8 | board[c.rookFrom] << 16 |
                    static_cast<uint32_t>(board[c.rookTo]) << 24;
    board[c.kingFrom] = Empty;
    board[c.rookFrom] = Empty;
    board[c.kingTo] = C::king;
    board[c.rookTo] = C::rook;
    setSideSquares<Side>(p, (sideSquares<Side>(p) & ~(SquareMask[c.kingFrom] | SquareMask[c.rookFrom])) |
                                SquareMask[c.kingTo] | SquareMask[c.rookTo]);
    C::pieces(p)[c.rookSlot] = static_cast<uint8_t>(c.rookTo);
    C::pieces(p)[KingSlot] = static_cast<uint8_t>(c.kingTo);
    C::castleLost(p) = NoCastling;
    p.pstScore = static_cast<int16_t>(p.pstScore + PieceSquareTable[C::rook][c.rookTo] -
                                      PieceSquareTable[C::rook][c.rookFrom]);
    return ClassCastle;
}

// Moves from a king or rook square, and captures on a rook square, take rights
// away: the rights lost by a move from each square and by a move to it.
struct CastlingLoss {
    uint8_t white, black;
};
struct CastlingLossTables {
    CastlingLoss from[128], to[128];
};
constexpr CastlingLossTables castlingLossTables() {
    CastlingLossTables tables{};
    tables.from[E1].white = NoCastling;
    tables.from[E8].black = NoCastling;
    for (CastlingLoss* side : {tables.from, tables.to}) {
        side[H1].white |= KingsideLost;
        side[A1].white |= QueensideLost;
        side[H8].black |= KingsideLost;
        side[A8].black |= QueensideLost;
    }
    return tables;
}
constexpr CastlingLossTables CastlingLosses = castlingLossTables();

void loseCastlingRights(Position& p, int from, int to) {
    const CastlingLoss byFrom = CastlingLosses.from[from], byTo = CastlingLosses.to[to];
    p.whiteCastleLost = static_cast<uint8_t>(p.whiteCastleLost | byFrom.white | byTo.white);
    p.blackCastleLost = static_cast<uint8_t>(p.blackCastleLost | byFrom.black | byTo.black);
}

// The lowest of eight bytes equal to value, or 8 when none is: each byte of
// the word is compared at once (a borrow can only mark bytes above the lowest
// equal one, so the lowest mark is exact).
inline int firstByteEqual(const uint8_t* bytes, int value) {
    constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
    uint64_t word;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, bytes, sizeof word);   // byte k in bits 8k..8k+7
    } else {
        word = 0;
        for (int k = 0; k < 8; ++k) word |= uint64_t(bytes[k]) << (8 * k);
    }
    const uint64_t x = word ^ (Ones * uint64_t(value & 0xff));
    const uint64_t found = (x - Ones) & ~x & Highs;
    if constexpr (sizeof(void*) >= sizeof(uint64_t)) {
        return found ? std::countr_zero(found) >> 3 : 8;
    } else {
        // A 32-bit program counts each half with one instruction rather than
        // through a library call for the whole word.
        const uint32_t low = uint32_t(found), high = uint32_t(found >> 32);
        if (low) return std::countr_zero(low) >> 3;
        return high ? 4 + (std::countr_zero(high) >> 3) : 8;
    }
}

// Empties the first slot up to lastSlot (7 or 15) that holds square.
inline void clearSlotHolding(uint8_t* list, int square, int lastSlot) {
    int slot = firstByteEqual(list, square);
    if (slot == 8 && lastSlot > 7) slot = 8 + firstByteEqual(list + 8, square);
    if (slot <= lastSlot) list[slot] = EmptySlot;
}

// Side is the mover; the captured piece belongs to the other side.
template <int Side>
int capture(Position& p, int to, int slot, int mover, int captured) {
    using Enemy = Colour<Side ^ 3>;
    int moveClass = ClassQuiet;
    p.irreversiblePly = static_cast<uint16_t>(p.ply + 1);
    const int type = captured & 7;
    if (type == PawnType) {
        --Enemy::pawnCount(p);
        p.pawnKey = static_cast<int32_t>(static_cast<uint32_t>(p.pawnKey) - pawnKeys<Side ^ 3>()[to]);
        moveClass = ClassPawnCapture;
        // The queen takes the h-pawn in front of a king castled short whose g-pawn has gone.
        constexpr int shelterPawnSquare = Side == White ? H6 : H3;
        constexpr int castledKingSquare = Side == White ? G8 : G1;
        constexpr int gPawnSquare = Side == White ? G7 : G2;
        if (to == shelterPawnSquare && slot == QueenSlot && Enemy::kingSquare(p) == castledKingSquare &&
            p.board[gPawnSquare] != Enemy::pawn)
            moveClass = ClassQueenTakesShelterPawn;
        Enemy::material(p) = static_cast<int16_t>(Enemy::material(p) - PieceValue[PawnType]);
    } else if (type >= BishopType && type <= QueenType) {
        if (type == BishopType || type == KnightType) --Enemy::minorCount(p);
        moveClass = std::abs(PieceValue[mover] + PieceValue[captured]) < EvenTradeMargin ? to : ClassUnevenCapture;
        if (p.whitePieceCount + p.blackPieceCount == 1) moveClass = ClassLastPieceCaptured;
        // The king takes a piece offered on the pawn square beside its castled position.
        constexpr int nearKingSquare = Side == White ? H2 : H7;
        if (slot == KingSlot && to == nearKingSquare && Enemy::pieces(p)[QueenSlot] != EmptySlot)
            moveClass = ClassKingTakesNearSacrifice;
        --Enemy::pieceCount(p);
        Enemy::material(p) = static_cast<int16_t>(Enemy::material(p) - PieceValue[type]);
    }
    p.pstScore = static_cast<int16_t>(p.pstScore - PieceSquareTable[captured][to]);
    clearSlotHolding(Enemy::pieces(p), to, KingSlot);
    return moveClass;
}

template <int Side>
int captureEnPassant(Position& p, int to, uint32_t& changedSquares, uint32_t& priorContents) {
    using Enemy = Colour<Side ^ 3>;
    const int victim = to - Colour<Side>::forward;
    changedSquares |= static_cast<uint32_t>(victim) << 16;
    priorContents |= static_cast<uint32_t>(p.board[victim]) << 16;
    p.board[victim] = Empty;
    setSideSquares<Side ^ 3>(p, sideSquares<Side ^ 3>(p) & ~SquareMask[victim]);
    p.pawnKey = static_cast<int32_t>(static_cast<uint32_t>(p.pawnKey) - pawnKeys<Side ^ 3>()[victim]);
    Enemy::material(p) = static_cast<int16_t>(Enemy::material(p) - PieceValue[PawnType]);
    --Enemy::pawnCount(p);
    p.pstScore = static_cast<int16_t>(p.pstScore - PieceSquareTable[Enemy::pawn][victim]);
    clearSlotHolding(Enemy::pieces(p), victim, LastPawnSlot);
    return ClassEnPassant;
}

int promotionType(int promotionPiece) {
    return promotionPiece >= BishopType && promotionPiece <= QueenType ? promotionPiece : QueenType;
}

// Pawn bookkeeping after the capture steps; returns the piece that lands on
// `to` and may move the promoted queen to the queen slot.
template <int Side>
int advancePawn(Position& p, int from, int to, int& slot, int& moveClass, int promotionPiece) {
    using C = Colour<Side>;
    using Enemy = Colour<Side ^ 3>;
    p.irreversiblePly = static_cast<uint16_t>(p.ply + 1);
    const uint32_t* keys = pawnKeys<Side>();
    p.pawnKey = static_cast<int32_t>(static_cast<uint32_t>(p.pawnKey) + keys[to] - keys[from]);
    // The en-passant square is only worth a key term when an enemy pawn could use it.
    if (std::abs(from - to) > DoubleStepDistance &&
        (p.board[to - 1] == Enemy::pawn || p.board[to + 1] == Enemy::pawn))
        p.epSquare = static_cast<uint8_t>(from + C::forward);
    const int rank = C::relativeRank(RankOf[to]);
    if (rank < 6) return C::pawn;
    if (moveClass != ClassLastPieceCaptured) {
        if (rank == 7) moveClass = ClassPawnToSeventh;
        else if (rank == 6 && moveClass != ClassEnPassant && Enemy::pieceCount(p) <= 1 &&
                 p.board[to + C::forward] == Empty && p.board[to + C::forward - 1] != Enemy::pawn &&
                 p.board[to + C::forward + 1] != Enemy::pawn)
            moveClass = ClassFreePawnToSixth;
    }
    if (rank != 8) return C::pawn;
    const int type = promotionType(promotionPiece);
    const int promoted = type + C::codeBase;
    C::material(p) = static_cast<int16_t>(C::material(p) + PieceValue[type] - PieceValue[PawnType]);
    if (type == BishopType || type == KnightType) ++C::minorCount(p);
    uint8_t* list = C::pieces(p);
    if (type == QueenType && list[QueenSlot] == EmptySlot) {
        list[slot] = EmptySlot;
        slot = QueenSlot;
    }
    ++C::pieceCount(p);
    --C::pawnCount(p);
    // The new piece counts in the piece-square sum like any piece set up there.
    p.pstScore = static_cast<int16_t>(p.pstScore + PieceSquareTable[promoted][to]);
    return promoted;
}

template <int Side>
int makeMoveFor(Position& p, Move move, uint32_t& changedSquares, uint32_t& priorContents, int promotionPiece) {
    using C = Colour<Side>;
    const int from = moveFrom(move);
    const int to = moveTo(move);
    int slot = moveSlot(move) & 0x0f;   // the lists have 16 slots, whatever the code says
    p.sideToMove ^= 3;
    ++p.ply;
    if (from >= WhiteShortCastleCode) return castle<Side>(p, from, changedSquares, priorContents);

    const int mover = p.board[from];
    const int captured = p.board[to];
    changedSquares = static_cast<uint32_t>(from) << 8 | static_cast<uint32_t>(to);
    priorContents = static_cast<uint32_t>(mover) << 8 | static_cast<uint32_t>(captured);
    if ((captured & 7) == KingType) {
        if (impossibleMoveReporter) impossibleMoveReporter(p, move);
        std::fflush(stdout);
        std::_Exit(ImpossiblePositionExit);
    }
    loseCastlingRights(p, from, to);

    int moveClass = ClassQuiet;
    if (captured != Empty) moveClass = capture<Side>(p, to, slot, mover, captured);
    else if (to == p.epSquare && mover == C::pawn) moveClass = captureEnPassant<Side>(p, to, changedSquares, priorContents);
    if ((mover & 7) != KingType)
        p.pstScore = static_cast<int16_t>(p.pstScore + PieceSquareTable[mover][to] - PieceSquareTable[mover][from]);
    p.epSquare = NoEpSquare;

    int arriving = mover;
    if (mover == C::pawn) arriving = advancePawn<Side>(p, from, to, slot, moveClass, promotionPiece);

    p.board[from] = Empty;
    p.board[to] = static_cast<uint8_t>(arriving);
    // The destination was empty or the enemy's: its enemy bit is cleared either way.
    setSideSquares<Side>(p, (sideSquares<Side>(p) & ~SquareMask[from]) | SquareMask[to]);
    setSideSquares<Side ^ 3>(p, sideSquares<Side ^ 3>(p) & ~SquareMask[to]);
    C::pieces(p)[slot] = static_cast<uint8_t>(to);
    p.materialBalance = static_cast<int16_t>(p.whiteMaterial - p.blackMaterial);
    return moveClass;
}

}  // namespace

int makeMove(Position& position, Move move, uint32_t& changedSquares, uint32_t& priorContents, int promotionPiece) {
    const int from = moveFrom(move);
    const bool blackMoves = from >= WhiteShortCastleCode ? from >= BlackShortCastleCode : position.board[from] > Border;
    if (blackMoves) return makeMoveFor<Black>(position, move, changedSquares, priorContents, promotionPiece);
    return makeMoveFor<White>(position, move, changedSquares, priorContents, promotionPiece);
}

void restoreSquares(Position& position, uint32_t changedSquares, uint32_t priorContents) {
    int entries = 2;
    if (changedSquares >= 0x10000) entries = 3;
    if (changedSquares >> 24) entries = 4;
    for (int entry = 0; entry < entries; ++entry)
        position.board[(changedSquares >> (8 * entry)) & 0xff] = static_cast<uint8_t>(priorContents >> (8 * entry));
}

void setImpossibleMoveReporter(ImpossibleMoveReporter reporter) { impossibleMoveReporter = reporter; }
