// Not built yet: the owner of this file replaces it.
#include "shell/timeman.h"
void levelBudget(float, int, int) {}
void movesToGoBudget(float, int) {}
int clockCheck() { return 0; }
void ponderHitBonus() {}
