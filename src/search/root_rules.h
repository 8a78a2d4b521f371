#pragma once
// Root-driver services used by the alpha-beta search.
// The time-extension test before the second root move (iteration depth ≥ 6).
void checkFailLow(int firstMoveScore);
