#pragma once
// The occupancy bitboard kept beside the mailbox: one bit per square, in the
// board's own row order (a8 is bit 0, h8 bit 7, a7 bit 8, ..., h1 bit 63), and
// the rays that find the first occupied square along a line in a few
// instructions instead of a walk over the board. A step of the mailbox that
// raises the cell number raises the bit number too, so the nearest square of a
// ray is its lowest bit on the rays of positive steps and its highest bit on
// the others.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "board/position.h"

using Bitboard = uint64_t;

namespace bitboard_tables {

constexpr bool onBoardCell(int cell) { return cell >= A8 && cell <= H1 && cell % 10 >= 2; }
constexpr int bitOfCell(int cell) { return (cell - A8) / 10 * 8 + (cell - A8) % 10; }
constexpr int cellOfBit(int bit) { return A8 + bit / 8 * 10 + bit % 8; }

// The eight line steps in a fixed order; a ray table is indexed by this order.
constexpr int LineSteps[8] = {1, -1, 10, -10, 9, -9, 11, -11};
constexpr int lineIndex(int step) {
    for (int k = 0; k < 8; ++k)
        if (LineSteps[k] == step) return k;
    return -1;
}

constexpr std::array<Bitboard, 128> squareMasks() {
    std::array<Bitboard, 128> masks{};
    for (int cell = 0; cell < 128; ++cell)
        if (onBoardCell(cell)) masks[cell] = Bitboard(1) << bitOfCell(cell);
    return masks;
}

// Entry k + 1 is the cell of bit k; entries 0 and 65 are cell 0, a border
// cell, for a ray with nothing on it (a count of zero bits of an empty set is
// 64 from either end).
constexpr std::array<uint8_t, 66> cellAfterBits() {
    std::array<uint8_t, 66> cells{};
    for (int bit = 0; bit < 64; ++bit) cells[bit + 1] = uint8_t(cellOfBit(bit));
    return cells;
}

struct RayTable {
    Bitboard squares[8][128];   // the squares beyond the cell along each step, up to the edge
    uint8_t edge[8][128];       // the border cell just past the last of them
};

constexpr RayTable rayTable() {
    RayTable table{};
    for (int line = 0; line < 8; ++line)
        for (int cell = 0; cell < 128; ++cell) {
            if (!onBoardCell(cell)) continue;
            int square = cell + LineSteps[line];
            for (; onBoardCell(square); square += LineSteps[line])
                table.squares[line][cell] |= Bitboard(1) << bitOfCell(square);
            table.edge[line][cell] = uint8_t(square);
        }
    return table;
}

// The squares a knight or a king on the cell reaches (0 for a border cell).
constexpr std::array<Bitboard, 128> stepTargets(const int (&steps)[8]) {
    std::array<Bitboard, 128> targets{};
    for (int cell = 0; cell < 128; ++cell) {
        if (!onBoardCell(cell)) continue;
        for (int step : steps)
            if (cell + step >= 0 && cell + step < 128 && onBoardCell(cell + step))
                targets[cell] |= Bitboard(1) << bitOfCell(cell + step);
    }
    return targets;
}
constexpr int WhitePawnCaptureOffsets[8] = {-11, -9, -11, -9, -11, -9, -11, -9};
constexpr int BlackPawnCaptureOffsets[8] = {11, 9, 11, 9, 11, 9, 11, 9};
constexpr int KnightOffsets[8] = {-21, -19, -12, -8, 8, 12, 19, 21};
constexpr int KingOffsets[8] = {-11, -10, -9, -1, 1, 9, 10, 11};

}  // namespace bitboard_tables

// The square's bit, 0 for a border cell.
inline constexpr std::array<Bitboard, 128> SquareMask = bitboard_tables::squareMasks();
// The number of the square's bit (0..63; 0 for a border cell).
inline constexpr std::array<uint8_t, 128> BitOfCell = [] {
    std::array<uint8_t, 128> bits{};
    for (int cell = 0; cell < 128; ++cell)
        if (bitboard_tables::onBoardCell(cell)) bits[cell] = uint8_t(bitboard_tables::bitOfCell(cell));
    return bits;
}();
inline constexpr std::array<uint8_t, 66> CellAfterBit = bitboard_tables::cellAfterBits();
inline constexpr bitboard_tables::RayTable Rays = bitboard_tables::rayTable();
inline constexpr std::array<Bitboard, 128> KnightTargets = bitboard_tables::stepTargets(bitboard_tables::KnightOffsets);
inline constexpr std::array<Bitboard, 128> KingTargets = bitboard_tables::stepTargets(bitboard_tables::KingOffsets);
// The two squares a pawn of Side on the cell takes on.
template <int Side>
inline constexpr std::array<Bitboard, 128> PawnCaptureTargets = bitboard_tables::stepTargets(
    Side == White ? bitboard_tables::WhitePawnCaptureOffsets : bitboard_tables::BlackPawnCaptureOffsets);


// The squares of Side's pieces (White 1, Black 2).
template <int Side>
inline Bitboard sideSquares(const Position& position) {
    Bitboard squares;
    std::memcpy(&squares, Side == White ? position.whiteSquares : position.blackSquares, sizeof squares);
    return squares;
}

template <int Side>
inline void setSideSquares(Position& position, Bitboard squares) {
    std::memcpy(Side == White ? position.whiteSquares : position.blackSquares, &squares, sizeof squares);
}

inline Bitboard occupiedSquares(const Position& position) {
    return sideSquares<White>(position) | sideSquares<Black>(position);
}

// The squares of one side's pieces worked out from the board itself (for
// setting up and for checking): White's codes are 2..7, Black's above 8.
inline Bitboard squaresOnBoard(const uint8_t* board, int side) {
    Bitboard squares = 0;
    for (int cell = A8; cell <= H1; ++cell) {
        const int code = board[cell];
        const bool own = side == White ? code >= 2 && code <= 7 : code > 8;
        if (SquareMask[cell] && own) squares |= SquareMask[cell];
    }
    return squares;
}

// The nearest occupied square of the given squares of one ray, or cell 0 (a
// border cell) when there is none.
template <bool Rising>
inline int nearestOf(Bitboard squares) {
    if constexpr (sizeof(void*) >= sizeof(Bitboard)) {
        if constexpr (Rising) return CellAfterBit[std::countr_zero(squares) + 1];
        else return CellAfterBit[64 - std::countl_zero(squares)];
    } else {
        // A 32-bit program counts the bits of each half with one instruction
        // rather than through a library call for the whole word.
        const uint32_t low = uint32_t(squares), high = uint32_t(squares >> 32);
        if constexpr (Rising) return CellAfterBit[low ? std::countr_zero(low) + 1 : std::countr_zero(high) + 33];
        else return CellAfterBit[high ? 64 - std::countl_zero(high) : 32 - std::countl_zero(low)];
    }
}

// The cell of the lowest square of a set (cell 0 for an empty set).
inline int lowestCell(Bitboard squares) { return nearestOf<true>(squares); }

// The first occupied square from cell along Step, or cell 0 (a border cell)
// when the ray runs off the board: what a walk over the board that stops on
// the first square that is not empty finds, read as a piece code.
template <int Step>
inline int firstOccupied(Bitboard occupied, int cell) {
    constexpr int line = bitboard_tables::lineIndex(Step);
    static_assert(line >= 0, "a line step");
    return nearestOf<(Step > 0)>(occupied & Rays.squares[line][cell]);
}

// The same, with the border cell just past the edge when the ray is empty: the
// squares before the returned one are exactly the empty squares of the ray.
template <int Step>
inline int firstOccupiedOrEdge(Bitboard occupied, int cell) {
    constexpr int line = bitboard_tables::lineIndex(Step);
    static_assert(line >= 0, "a line step");
    const Bitboard blockers = occupied & Rays.squares[line][cell];
    return blockers ? nearestOf<(Step > 0)>(blockers) : Rays.edge[line][cell];
}

// The first occupied square from cell along Step when it holds one of the
// given enemy squares, else cell 0: the capture a slider there has along the
// ray. The two sides' squares on the ray decide it without finding the first
// one: along a rising ray the nearest is the lowest bit, so no own piece may
// stand below the lowest enemy one; along a falling ray the nearest is the
// highest bit, and the enemy's part of the ray is the larger number exactly
// when its highest bit is above every own one.
template <int Step>
inline int enemyFirstOn(Bitboard occupied, Bitboard enemy, int cell) {
    constexpr int line = bitboard_tables::lineIndex(Step);
    static_assert(line >= 0, "a line step");
    const Bitboard ray = Rays.squares[line][cell];
    const Bitboard enemyOn = enemy & ray;
    if (!enemyOn) return 0;
    const Bitboard ownOn = (occupied ^ enemy) & ray;
    if constexpr (Step > 0) {
        if (ownOn & (enemyOn ^ (enemyOn - 1))) return 0;
    } else {
        if (ownOn > enemyOn) return 0;
    }
    return nearestOf<(Step > 0)>(enemyOn);
}

// firstOccupied for a step known only at run time (one of the eight line steps).
inline int firstOccupiedAlong(Bitboard occupied, int cell, int step) {
    static constexpr std::array<int8_t, 23> LineOfStep = [] {
        std::array<int8_t, 23> lines{};
        for (int k = 0; k < 23; ++k) lines[k] = int8_t(bitboard_tables::lineIndex(k - 11));
        return lines;
    }();
    const Bitboard squares = occupied & Rays.squares[LineOfStep[step + 11]][cell];
    return step > 0 ? nearestOf<true>(squares) : nearestOf<false>(squares);
}
