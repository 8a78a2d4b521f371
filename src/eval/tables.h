#pragma once
// Evaluation tables and board geometry, built once by buildEvalTables() and
// read-only afterwards.
#include <cstdint>

extern const int PieceValue[16];
extern int PieceSquareTable[16][128];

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

// Pawn tables, stored from White's view; the black copies are built (mirrored;
// negated except the isolated-pawn table).
enum PawnTableKind {
    IsolatedPawnKind = 0,
    PawnStormKind0 = 1,   // PawnStormTable[k] is kind PawnStormKind0 + k
    PawnEndgameKind = 5,
    PawnTableKinds = 6,
};
extern int16_t WhitePawnTables[PawnTableKinds][128];
extern int16_t BlackPawnTables[PawnTableKinds][128];
inline int WhitePawnTable(int kind, int square) { return WhitePawnTables[kind][square]; }
inline int BlackPawnTable(int kind, int square) { return BlackPawnTables[kind][square]; }

extern const int16_t KingCentre[128];

int kingDistance(int a, int b);

void buildEvalTables();
