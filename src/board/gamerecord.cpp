// Not built yet: the owner of this file replaces it.
#include "board/gamerecord.h"
GameRecord currentGame;
uint32_t RepetitionKeys[GameRecordCapacity];
void clearGameRecord(GameRecord*) {}
void recordMove(GameRecord*, Move, const Position&) {}
void moveText(char* out, Move, const Position&) { out[0] = 0; }
int repetitionCount(const Position&) { return 0; }
int mateStatus(const Position&, int) { return 0; }
bool insufficientMaterial(const Position&) { return false; }
int fiftyMoveCount(const Position&) { return 0; }
