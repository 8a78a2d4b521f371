#pragma once
// Taking a move back in place: everything in the record after the board is
// saved before the move and copied back afterwards, and makeMove's change
// list puts the board squares back (restoreSquares).
#include <cstdint>
#include <cstring>

#include "board/position.h"

struct PositionTail {
    uint8_t bytes[sizeof(Position) - BoardCells];
};

inline void saveTail(const Position& position, PositionTail& tail) {
    std::memcpy(tail.bytes, reinterpret_cast<const uint8_t*>(&position) + BoardCells, sizeof tail.bytes);
}

inline void restoreTail(Position& position, const PositionTail& tail) {
    std::memcpy(reinterpret_cast<uint8_t*>(&position) + BoardCells, tail.bytes, sizeof tail.bytes);
}
