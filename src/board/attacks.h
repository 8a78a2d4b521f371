#pragma once
// Attack and check tests by looking outward from a square, and the
// mate-in-one tests the search uses.
#include "board/bitboard.h"
#include "board/move.h"
#include "board/position.h"

extern const int KnightSteps[8];
extern const int DiagonalSteps[4];
extern const int OrthogonalSteps[4];
extern const int QueenSteps[8];
extern const int KingSteps[8];
extern const int* const IsOrthogonal;   // indexed by a step −11..11
extern const int16_t InwardStep[128];

// side 1: is the white king attacked by Black; side 2: the black king by White.
int inCheck(int side, const Position& position);
// side 1: does Black attack the square; any other value: does White.
int isAttacked(const Position& position, int square, int side);
// The same with the lines as occupied describes them (a piece thought lifted).
int isAttackedWith(const Position& position, Bitboard occupied, int square, int side);
// The first occupied square along step from `from` when it holds code1 or
// code2, else 0; board and occupied describe the same squares.
int firstPieceOnRay(int from, int step, const uint8_t* board, Bitboard occupied, int code1, int code2);
int exposesOwnKing(int side, Position& position, Move move);
// colour: the side whose slider might be uncovered.
int discoveredAttacker(int colour, const uint8_t* board, Bitboard occupied, int vacated, int king, int keepStep);
int queenContactCheck(int side, Position& position, int king, int offset);
int queenContactMate(int side, Position& position, int depth);
Move rookQueenMate(int side, Position& position);
// The checkInfo value for the side to move: 0, the checker's square, or 2.
int checkInfoFor(const Position& position);
// The same for the king of side.
int checkInfoOfSide(int side, const Position& position);
