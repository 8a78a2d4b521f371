// Not built yet: the owner of this file replaces it.
#include "eval/tables.h"
const int PieceValue[16] = {};
int PieceSquareTable[16][128];
const int FileOf[128] = {}, RankOf[128] = {}, DiagA[128] = {}, DiagB[128] = {}, ColourOf[128] = {};
const int FileBit[9] = {};
int8_t DirectionTable[128][128];
static int StepTables[3][256];
const int* const KnightStepAt = StepTables[0] + 128;
const int* const KingStepAt = StepTables[1] + 128;
const int* const KingOrKnightStepAt = StepTables[2] + 128;
int16_t WhitePawnTables[PawnTableKinds][128];
int16_t BlackPawnTables[PawnTableKinds][128];
const int16_t KingCentre[128] = {};
int kingDistance(int, int) { return 0; }
void buildEvalTables() {}
