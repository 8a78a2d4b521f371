#pragma once
// Board geometry on the 10-wide mailbox: files, ranks, diagonals, square
// colours, line directions and step flags. The constant tables are ready at
// static initialisation; buildBoardGeometry() fills the computed ones once at
// start-up, and everything is read-only afterwards.
#include <cstdint>

extern const int FileOf[128];     // 1..8 (a = 1), 0 off board
extern const int RankOf[128];     // 1..8 (rank 1 = White's back rank), 0 off board
extern const int DiagA[128];      // rank − file + 8; constant along steps of ±9
extern const int DiagB[128];      // 17 − rank − file; constant along steps of ±11
extern const int ColourOf[128];   // 1 dark (a1), 2 light, 0 off board
extern const int FileBit[9];      // 1 << (file − 1), index 0 gives 0
constexpr int DarkSquare = 1, LightSquare = 2;

// DirectionTable[x][y]: unit step leading from y towards x when aligned, else 0.
extern int8_t DirectionTable[128][128];

// Step flags indexed by a signed square difference −128..127.
extern const int* const KnightStepAt;
extern const int* const KingStepAt;
extern const int* const KingOrKnightStepAt;

int kingDistance(int a, int b);

void buildBoardGeometry();
