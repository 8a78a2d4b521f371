#pragma once
// Whether a move gives check, worked out before it is made: the value the
// opponent's node receives as its checkInfo.
#include "board/move.h"
#include "board/position.h"

// 0 no check; otherwise the square of the checking piece, or DoubleCheck.
// The board is changed for the test and restored before it returns.
template <int Side>
int givesCheck(Position& position, Move move);
int givesCheck(int side, Position& position, Move move);
