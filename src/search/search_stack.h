#pragma once
// The search's working position and its per-ply records, shared by the root
// driver, the alpha-beta search and the quiescence search. Search thread only.
#include <cstdint>

#include "board/move.h"
#include "board/position.h"
#include "search/search_state.h"

struct PlyRecord {
    MoveList list;          // with its checkInfo and extensionCarry entries
    int horizonThreshold;   // 1 or 2, written by the parent
    int currentClass;       // class of the move now searched from this node
};
extern PlyRecord PlyStack[PlyRecords];

extern Position SearchPosition;                     // made and taken back in place
extern Position SearchPositionStack[PlyRecords];    // per-ply scratch positions
extern int SearchPlyValues[PlyRecords];             // per-ply scratch integers

extern Move Killer[PlyRecords];
constexpr int HistorySize = 16384;
extern uint32_t History[2][HistorySize];

extern int MaxSearchPly;          // 3 × iteration depth + 6, odd, at most 46
extern int nullMoveAllowed;
extern int rootFailHigh;          // a root move failed high and is being re-searched
extern Move rootFailHighMove;
extern int stabilityCount;        // iterations since the root best move last changed
extern float firstMoveSeconds;    // time spent on the first root move of the iteration
extern int firstMoveStartTicks;

// Start-up: the per-ply positions and the root position hold the border code.
void initialiseSearchPositions();
