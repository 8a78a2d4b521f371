#pragma once
// Endgame knowledge: pawnless endings, pawn endings, endings with at most one
// piece a side, the pawn race, scaling for a side without pawns, and how the
// bitbase verdicts enter the score. All scores are White minus Black.
#include <cstdint>

#include "board/position.h"
#include "eval/pawns.h"

extern const int16_t BishopMateTable[128];   // high in the light corners a8 and h1
extern const int16_t EdgeTable[128];         // 0 in the centre, negative toward the edges
extern const uint8_t RookPawnCorner[128];    // 1 a8 zone, 2 h8 zone, 3 a1 zone, 4 h1 zone
extern const int EscortedPasserVsPiece[9];

int evaluatePawnlessEnding(const Position& position, int whiteKing, int blackKing, int score);
int evaluatePawnEnding(const Position& position, int score, int whiteKing, int blackKing, const PawnHashEntry& entry);
int evaluateFewPiecesEnding(const Position& position, int score, int whiteKing, int blackKing,
                            const PawnHashEntry& entry, int whiteNonPawn, int blackNonPawn);

constexpr int NoRaceDecision = 0, WhiteWinsRace = 1, BlackWinsRace = 2;
constexpr int RaceBonus = 495;
int pawnRace(const Position& position, int& score, int whiteKing, int blackKing, const PawnHashEntry& entry);

// Each reports whether it applied; when it did, score holds the result.
bool scaleWhiteWithoutPawns(const Position& position, int& score);
bool scaleBlackWithoutPawns(const Position& position, int& score);
