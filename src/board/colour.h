/*
 * Compile-time lookup from a side to its piece codes, its direction of travel and its fields in
 * Position. Code templated on Side uses Colour<Side> for its own half and Colour<Side ^ 3> for the
 * enemy's, so one body serves both colours without asking at run time which side it works for. All
 * members are static, so the only state touched is the Position passed in.
 */
#pragma once
// Colour traits: the White and Black twins of the engine are written once as
// templates on the side and read their differences from this table.
#include "board/position.h"

template <int Side>
struct Colour {
    static_assert(Side == White || Side == Black);
    static constexpr int side = Side;
    // The side numbers are 1 and 2, so exclusive-or with 3 swaps them: 1 ^ 3 is 2 and 2 ^ 3 is 1.
    static constexpr int enemy = Side ^ 3;
    static constexpr int codeBase = Side == White ? 0 : BlackCodeOffset;
    static constexpr int pawn = PawnType + codeBase;
    static constexpr int bishop = BishopType + codeBase;
    static constexpr int knight = KnightType + codeBase;
    static constexpr int rook = RookType + codeBase;
    static constexpr int queen = QueenType + codeBase;
    static constexpr int king = KingType + codeBase;
    // Cell numbers grow from a8 to h1, ten to a row, so White advances by subtracting.
    static constexpr int forward = Side == White ? -10 : 10;   // one step towards promotion
    static constexpr int enemyBase = Side == White ? BlackCodeOffset : 0;

    // The border code 8 and an empty square fail for both sides.
    static constexpr bool isOwn(int code) {
        if constexpr (Side == White) return code >= 2 && code <= 7;
        else return code > 8;
    }
    // White's targets are codes above 8, Black's codes 1..7 (the border 8 fails both).
    static constexpr bool isEnemy(int code) {
        if constexpr (Side == White) return code > 8;
        else return code >= 1 && code <= 7;
    }
    // Rank 1..8 counted from this side's own back rank.
    static constexpr int relativeRank(int rank) { return Side == White ? rank : 9 - rank; }

    // Points into the position itself, so writing through it changes that side's slot list; the
    // const overload only reads.
    static uint8_t* pieces(Position& p) { return Side == White ? p.whitePieces : p.blackPieces; }
    static const uint8_t* pieces(const Position& p) { return Side == White ? p.whitePieces : p.blackPieces; }
    static uint8_t* enemyPieces(Position& p) { return Side == White ? p.blackPieces : p.whitePieces; }
    static const uint8_t* enemyPieces(const Position& p) { return Side == White ? p.blackPieces : p.whitePieces; }
    // A reference, so the count can be changed in place; the const overload returns a copy.
    static uint8_t& pawnCount(Position& p) { return Side == White ? p.whitePawnCount : p.blackPawnCount; }
    static uint8_t pawnCount(const Position& p) { return Side == White ? p.whitePawnCount : p.blackPawnCount; }
    static uint8_t& pieceCount(Position& p) { return Side == White ? p.whitePieceCount : p.blackPieceCount; }
    static uint8_t pieceCount(const Position& p) { return Side == White ? p.whitePieceCount : p.blackPieceCount; }
    static uint8_t& minorCount(Position& p) { return Side == White ? p.whiteMinorCount : p.blackMinorCount; }
    static uint8_t minorCount(const Position& p) { return Side == White ? p.whiteMinorCount : p.blackMinorCount; }
    static int16_t& material(Position& p) { return Side == White ? p.whiteMaterial : p.blackMaterial; }
    static int16_t material(const Position& p) { return Side == White ? p.whiteMaterial : p.blackMaterial; }
    static uint8_t& castleLost(Position& p) { return Side == White ? p.whiteCastleLost : p.blackCastleLost; }
    static uint8_t castleLost(const Position& p) { return Side == White ? p.whiteCastleLost : p.blackCastleLost; }
    // Gives EmptySlot instead of a square when the king is not placed; rule that out before using
    // it as a board index.
    static int kingSquare(const Position& p) { return pieces(p)[KingSlot]; }
};

using WhiteColour = Colour<White>;
using BlackColour = Colour<Black>;
