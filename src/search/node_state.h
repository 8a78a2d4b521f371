#pragma once
// Taking moves back in the search: every node saves the non-board part of the
// search position on entry and writes it back after each move; the board
// itself is put back from makeMove's change list.
#include <cstddef>
#include <cstring>

#include "board/makemove.h"
#include "board/position.h"
#include "search/search_state.h"

static_assert(offsetof(Position, sideToMove) == BoardCells, "the non-board fields follow the board");
constexpr std::size_t NonBoardBytes = sizeof(Position) - BoardCells;

// Per ply; only the non-board fields of each record are used.
extern Position SavedState[PlyRecords];

inline void saveNonBoard(int ply, const Position& position) {
    std::memcpy(reinterpret_cast<unsigned char*>(&SavedState[ply]) + BoardCells,
                reinterpret_cast<const unsigned char*>(&position) + BoardCells, NonBoardBytes);
}

inline void takeBack(int ply, Position& position, uint32_t changedSquares, uint32_t priorContents) {
    std::memcpy(reinterpret_cast<unsigned char*>(&position) + BoardCells,
                reinterpret_cast<const unsigned char*>(&SavedState[ply]) + BoardCells, NonBoardBytes);
    restoreSquares(position, changedSquares, priorContents);
}
