#pragma once
// Move budgets (moveTimeTarget, extraTime) and the clock check.
void levelBudget(float remainingSeconds, int movesPerPeriod, int incrementPerMove);
void movesToGoBudget(float remainingSeconds, int movesLeft);
int clockCheck();
void ponderHitBonus();
