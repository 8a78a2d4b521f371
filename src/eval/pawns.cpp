// Not built yet: the owner of this file replaces it.
#include "eval/pawns.h"
void clearPawnHash() {}
