/*
 * Defines the storage the search stages share and gives its position records their start-up
 * contents.
 */
#include "search/search_stack.h"

#include <cstring>

PlyRecord PlyStack[PlyRecords];
Position SearchPosition;
Position SearchPositionStack[PlyRecords];
int SearchPlyValues[PlyRecords];
Move Killer[PlyRecords];
uint32_t History[2][HistorySize];
// Matches iteration depth 1: 3 × 1 + 6.
int MaxSearchPly = 9;
int nullMoveAllowed = 1;
int rootFailHigh = 0;
Move rootFailHighMove = NoMove;
int stabilityCount = 0;
float firstMoveSeconds = 0.0f;
int firstMoveStartTicks = 0;

void initialiseSearchPositions() {
    constexpr int FilledStackRecords = 50;
    for (int i = 0; i < FilledStackRecords; ++i)
        std::memset(&SearchPositionStack[i], Border, sizeof(Position));
    std::memset(&SearchPosition, Border, sizeof(Position));
}
