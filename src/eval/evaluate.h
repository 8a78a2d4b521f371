#pragma once
#include "board/position.h"
#include "eval/pawns.h"

// Static score in centipawns from White's view; a 16-bit value sign-extended.
int evaluatePosition(const Position& position, int alpha, int beta);

// Bonus for the side ahead in material that has more pawns, by the number of
// pieces on the board (queens counted twice): trading pieces helps it.
constexpr int TradeDownBonusSize = 40;
extern const int TradeDownBonus[TradeDownBonusSize];

// Scores beyond ±4 lose their two lowest bits in 16-bit two's complement
// (rounded toward minus infinity to a multiple of 4).
int roundEvaluation(int score);
// The score before the final rounding (as the engine would see it without it).
int evaluateUnrounded(const Position& position, int alpha, int beta);

// Driver terms, exposed for testing: each is signed from White's view.
template <int Side>
int trappedBishop(const Position& position);
template <int Side>
int rooksOnSeventh(const Position& position, const PawnHashEntry& entry, int enemyNonPawn);
