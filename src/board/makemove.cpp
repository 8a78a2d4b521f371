// Not built yet: the owner of this file replaces it.
#include "board/makemove.h"
int makeMove(Position&, Move, uint32_t&, uint32_t&, int) { return 0; }
void restoreSquares(Position&, uint32_t, uint32_t) {}
