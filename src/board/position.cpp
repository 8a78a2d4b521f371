// Not built yet: the owner of this file replaces it.
#include "board/position.h"
void clearPosition(Position&) {}
void placePiece(Position&, int, int, int) {}
void setStartPosition(Position&) {}
int parseFen(Position&, const char*, int) { return 0; }
int setFromFen(Position&, const char*, int) { return 0; }
void writeFen(char* out, const Position&) { out[0] = 0; }
bool samePosition(const Position&, const Position&) { return false; }
