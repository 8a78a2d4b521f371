#pragma once
// The evaluation's tables, built once by buildEvalTables() (which also builds
// the board geometry) and read-only afterwards.
#include <cstdint>

#include "board/geometry.h"
#include "board/piece_tables.h"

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

void buildEvalTables();
