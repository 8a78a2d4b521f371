#pragma once
#include "board/position.h"

// Static score in centipawns from White's view; a 16-bit value sign-extended.
int evaluatePosition(const Position& position, int alpha, int beta);
