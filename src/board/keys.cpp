// Not built yet: the owner of this file replaces it.
#include "board/keys.h"
uint32_t BlackPawnKeys[128], WhitePawnKeys[128], IndexKeys[128][16], LockKeys[128][16];
void seedRandom(uint32_t) {}
int drawRandom() { return 0; }
uint32_t nextKeyWord() { return 0; }
void keyRandom() {}
uint32_t boardIndexKey(const Position&) { return 0; }
uint32_t boardLockKey(const Position&) { return 0; }
uint32_t fullIndexKey(const Position&) { return 0; }
int32_t computePawnKey(const Position&) { return 0; }
void updateKeys(Position&, uint32_t, uint32_t) {}
