#pragma once
// Evaluation helpers for the colour twins: signs, the board seen from a side,
// and piece tests that the pawn, piece, king and endgame terms share.
#include <array>
#include <cstdint>
#include <type_traits>

#include "board/colour.h"
#include "eval/tables.h"

// +1 for White, -1 for Black: every term is scored White minus Black.
template <int Side>
constexpr int scoreSign = Side == White ? 1 : -1;

// One step back towards the side's own back rank.
template <int Side>
constexpr int backward = -Colour<Side>::forward;

// Black's view of a square, worked out arithmetically (for any cell index).
constexpr int mirroredSquare(int whiteSquare) {
    const int row = (whiteSquare - 22) / 10, file = (whiteSquare - 22) % 10;
    return squareOf(file, 7 - row);
}

// The same for every cell, so that the evaluation looks it up instead of
// dividing.
inline constexpr std::array<int8_t, 128> MirroredSquares = [] {
    std::array<int8_t, 128> table{};
    for (int square = 0; square < 128; ++square) table[square] = int8_t(mirroredSquare(square));
    return table;
}();

// The square as seen from the side's own back rank: White's squares are
// unchanged, Black's are mirrored top to bottom (files stay).
template <int Side>
constexpr int relativeSquare(int whiteSquare) {
    if constexpr (Side == White) return whiteSquare;
    else {
        if (std::is_constant_evaluated()) return mirroredSquare(whiteSquare);
        return MirroredSquares[whiteSquare & 127];
    }
}

template <int Side>
inline int relativeRankOf(int square) { return Colour<Side>::relativeRank(RankOf[square]); }

inline bool isPawn(int code) { return (code & 7) == PawnType; }   // either colour

// Bishops, knights, rooks and the king of that side block a passed pawn; a
// queen or a pawn in front of it does not count.
template <int Side>
inline bool isBlockader(int code) {
    return code == Colour<Side>::bishop || code == Colour<Side>::knight || code == Colour<Side>::rook ||
           code == Colour<Side>::king;
}

inline bool present(int square) { return square != EmptySlot; }

// The first present of two slots (first, else second; EmptySlot when neither).
inline int firstPresent(const uint8_t* pieces, int firstSlot, int secondSlot) {
    return present(pieces[firstSlot]) ? pieces[firstSlot] : pieces[secondSlot];
}

inline int absoluteValue(int x) { return x < 0 ? -x : x; }
inline int fileDistance(int a, int b) { return absoluteValue(FileOf[a] - FileOf[b]); }
inline int manhattanDistance(int a, int b) {
    return absoluteValue(FileOf[a] - FileOf[b]) + absoluteValue(RankOf[a] - RankOf[b]);
}

inline int nonPawnMaterial(int material, int pawnCount) { return material - 100 * pawnCount; }
