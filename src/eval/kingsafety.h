#pragma once
// King safety: pawn shelter, pawn storms chosen by the kings' wings, the
// attack accumulators fed by the piece terms, and the king's square value,
// each faded by the opponent's non-pawn material.
#include "board/position.h"
#include "eval/pawns.h"

extern const int OpenFileKingBonus[8];
extern const int HalfOpenFileKingBonus[8];
extern const int QueenKingBonus[16];
extern const int KnightKingBonus[16];
extern const int BishopDiagonalBonus[16];
extern const int BishopKingBonus[8];

constexpr int CastlingShelter = 1;   // shelter value of a king that may still castle
constexpr int EndgameShelter = 14;

// Storm placement sum for the kings' wings, blended with the endgame pawn sum
// once both sides are down to little material.
int pawnStormScore(const PawnHashEntry& entry, int whiteKing, int blackKing, int whiteNonPawn, int blackNonPawn);

// The side's shelter value (the cap and the rank rule applied) and, through
// score, its faded contribution. enemyNonPawn fades it.
template <int Side>
int kingShelter(const Position& position, int king, int enemyNonPawn, int& score);
inline int whiteKingShelter(const Position& p, int king, int enemyNonPawn, int& score) { return kingShelter<White>(p, king, enemyNonPawn, score); }
inline int blackKingShelter(const Position& p, int king, int enemyNonPawn, int& score) { return kingShelter<Black>(p, king, enemyNonPawn, score); }

// Attack contributions made while the pieces are scored.
int rookFileAttack(bool enemyPawnFileOpen, bool queenOnFile, int rookSquare, int enemyKing);
int queenAttack(int queenSquare, int enemyKing);
int knightAttack(int knightSquare, int enemyKing);
int bishopDiagonalAttack(int step, int bishopSquare, int enemyKing);
int bishopDistanceAttack(int bishopSquare, int enemyKing);

// Queen term: its attack contribution, plus the bonus against a king whose
// shelter is gone. Returns the side's (unsigned) bonus.
int queenTerm(int queenSquare, int enemyKing, int enemyShelter, int ownNonPawn, int& attack);

// The attack sum as it enters the score (unsigned; the driver applies the sign).
int attackScore(int attack, int ownNonPawn, int enemyShelter);
// The king's middlegame square value faded by the opponent's material (signed, White's view).
int kingSquareScore(int kingCode, int king, int enemyNonPawn);
