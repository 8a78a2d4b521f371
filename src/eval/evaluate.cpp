// Not built yet: the owner of this file replaces it.
#include "eval/evaluate.h"
int evaluatePosition(const Position&, int, int) { return 0; }
