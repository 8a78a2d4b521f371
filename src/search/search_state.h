#pragma once
// Search-wide statistics and results that the reports, the clock check and the
// command thread read. Written by the search thread.
#include <atomic>
#include <cstdint>

#include "board/move.h"

constexpr int PlyRecords = 53;      // per-ply records (the search's MaxPly stays below)
constexpr int PvCapacity = 52;
constexpr int NoScore = 19999;     // −19999 / 19999: no score yet
constexpr int StopScore = 31000;   // the search was interrupted
constexpr int ClockCheckInterval = 25000;

struct PvRecord {
    int32_t length;
    Move moves[PvCapacity];
};
extern PvRecord PvTable[PlyRecords];

extern std::atomic<uint32_t> nodeCount;
extern uint32_t nextClockCheck;             // search thread only
extern std::atomic<int> searchStartTicks;   // ms
extern std::atomic<int> iterationDepth;
extern std::atomic<int> rootSide;
extern std::atomic<int> rootMoveCount;
extern std::atomic<int> currentRootMove;
extern std::atomic<int> currentMoveNumber;
extern std::atomic<int> analysisSearch;
extern std::atomic<int> DrawScore;
// Set when the running search has printed its move ("move"/"bestmove"); cleared
// when a search starts. Keeps "stop" from announcing a second move.
extern std::atomic<int> searchMoveAnnounced;
extern int RootScore;
extern int lastRootScore;
extern int lastReportedBest;

// Counting a node: only the search thread writes, so a relaxed load and store
// is enough and costs no locked instruction.
inline void countNode() { nodeCount.store(nodeCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }

// Centiseconds since the search started.
int elapsedCentiseconds();
