#pragma once
// Move generators, one body per colour. Callers set list.checkInfo() first.
// Neither part of the list is ever written past its capacity: captures that do
// not fit their part continue in the quiet part; nothing beyond the quiet part
// is written.
#include "board/move.h"
#include "board/position.h"

void generateWhiteMoves(Position& position, MoveList& list);
void generateBlackMoves(Position& position, MoveList& list);
void generateWhiteCaptures(Position& position, MoveList& list);
void generateBlackCaptures(Position& position, MoveList& list);
void generateWhiteEvasions(Position& position, MoveList& list);
void generateBlackEvasions(Position& position, MoveList& list);

// By side code.
void generateMoves(int side, Position& position, MoveList& list);
void generateCaptures(int side, Position& position, MoveList& list);
void generateEvasions(int side, Position& position, MoveList& list);

// The same generators with the side as a template parameter, for code written
// once per colour.
template <int Side>
inline void generateMovesFor(Position& position, MoveList& list) {
    if constexpr (Side == White) generateWhiteMoves(position, list);
    else generateBlackMoves(position, list);
}
template <int Side>
inline void generateCapturesFor(Position& position, MoveList& list) {
    if constexpr (Side == White) generateWhiteCaptures(position, list);
    else generateBlackCaptures(position, list);
}
template <int Side>
inline void generateEvasionsFor(Position& position, MoveList& list) {
    if constexpr (Side == White) generateWhiteEvasions(position, list);
    else generateBlackEvasions(position, list);
}

// The legal moves of the side to move (copy, make, test the mover's king);
// returns their count and writes them to moves (at most 256).
int generateLegalMoves(const Position& position, Move* moves);
