#pragma once
// Move budgets (moveTimeTarget, extraTime) and the clock check.
void levelBudget(float remainingSeconds, int movesPerPeriod, int incrementSeconds);
void movesToGoBudget(float remainingSeconds, int movesToGo);
int clockCheck();
void ponderHitBonus();
