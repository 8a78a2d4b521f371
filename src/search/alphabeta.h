#pragma once
#include "board/move.h"

// One node below the root driver, min-max form from White's view. ply is the
// parent's ply; bestMove is the hash move in and the best move out.
int alphaBeta(int side, int ply, int depth, int alpha, int beta, Move& bestMove, int nullFlag);
