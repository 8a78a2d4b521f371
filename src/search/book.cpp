// Not built yet: the owner of this file replaces it.
#include "search/book.h"
void loadOpeningBook() {}
bool pickBookMove(const Position&, Move&, int&) { return false; }
void forgetLostLine(int) {}
