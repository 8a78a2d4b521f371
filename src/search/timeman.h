#pragma once
// Move budgets (moveTimeTarget, extraTime) and the clock check.

// Clock values from the front end are brought within these bounds (either
// sign) as they are read: far beyond any game (about eleven and a half
// days), and small enough that every budget, in milliseconds, fits an int.
constexpr float MaxClockCentiseconds = 1.0e8f;
constexpr float MaxClockMilliseconds = 1.0e9f;
constexpr int MaxClockMillisecondsInt = 1000000000;

// gamePly: the ply of the position the engine is about to move in.
void levelBudget(int gamePly, float remainingSeconds, int movesPerPeriod, int incrementPerMove);
void movesToGoBudget(int gamePly, float remainingSeconds, int movesLeft);
// A fixed time per move (WinBoard "st"): the move comes after most of the
// seconds and before all of them.
void fixedTimeBudget(float secondsPerMoveLimit);
int clockCheck();
// A ponder hit: a third of the pondered time is added to the target; under a
// fixed time per move ("st") the move's own time starts at the hit.
void ponderHitBonus();
