// Not built yet: the owner of this file replaces it.
#include "board/notation.h"
std::atomic<int> pendingPromotion{6};
std::atomic<int> lastTradeSquare{0};
int readMove(const char*, Position&, int, GameRecord*) { return 0; }
void scanMoveText(const char*, const Position&, int&, int&, int&, int&, int&) {}
int playMatchingMove(Position&, int, int, int, int, int, int, int, GameRecord*, int&, int&) { return 0; }
int playMoveCode(Position&, Move, int) { return 0; }
int formatMove(char* out, int, int) { out[0] = 0; return 0; }
int formatUciMove(char* out, int) { out[0] = 0; return 0; }
void formatLongMove(char* out, int, int, const Position&) { out[0] = 0; }
