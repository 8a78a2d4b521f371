#pragma once
#include "board/position.h"

// Static score in centipawns from White's view; a 16-bit value sign-extended.
int evaluatePosition(const Position& position, int alpha, int beta);

// Bonus for the side ahead in material that has more pawns, by the number of
// pieces on the board (queens counted twice): trading pieces helps it.
constexpr int TradeDownBonusSize = 40;
extern const int TradeDownBonus[TradeDownBonusSize];
