// Not built yet: the owner of this file replaces it.
#include "board/attacks.h"
const int KnightSteps[8] = {}, DiagonalSteps[4] = {}, OrthogonalSteps[4] = {}, QueenSteps[8] = {}, KingSteps[8] = {};
static int OrthogonalTable[23];
const int* const IsOrthogonal = OrthogonalTable + 11;
const int16_t InwardStep[128] = {};
int inCheck(int, const Position&) { return 0; }
int isAttacked(const Position&, int, int) { return 0; }
int firstPieceOnRay(int, int, const uint8_t*, int, int) { return 0; }
int exposesOwnKing(int, Position&, Move) { return 0; }
int discoveredAttacker(int, const uint8_t*, int, int, int) { return 0; }
int queenContactCheck(int, Position&, int, int) { return 0; }
int queenContactMate(int, Position&, int) { return 0; }
Move rookQueenMate(int, Position&) { return 0; }
int checkInfoFor(const Position&) { return 0; }
