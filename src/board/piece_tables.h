#pragma once
// The piece values and the piece-square table behind the position's running
// material and placement sums (kept up to date by makeMove). The values are
// constant; the placement table is filled once at start-up by the
// evaluation's table build, which owns its contents.

extern const int PieceValue[16];
extern int PieceSquareTable[16][128];
