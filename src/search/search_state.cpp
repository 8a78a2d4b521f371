/*
 * Defines the search's published statistics and results. Atomic variables can be read while the
 * search thread writes them; the plain ones have no such protection.
 */
#include "search/search_state.h"

PvRecord PvTable[PlyRecords];
std::atomic<uint32_t> nodeCount{0};
uint32_t nextClockCheck = ClockCheckInterval;
std::atomic<int> searchStartTicks{0};
std::atomic<int> iterationDepth{0};
std::atomic<int> rootSide{1};
std::atomic<int> rootMoveCount{0};
std::atomic<int> currentRootMove{0};
std::atomic<int> currentMoveNumber{0};
std::atomic<int> analysisSearch{0};
std::atomic<int> DrawScore{0};
std::atomic<int> searchMoveAnnounced{0};
int RootScore = 0;
int lastRootScore = 0;
int lastReportedBest = 0;
