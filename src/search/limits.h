#pragma once
// What bounds and steers a search: the depth limit, the time budget and the
// clocks it is computed from, the node limit, and the control values the
// search polls at every node. The command thread sets them (the control
// values only under the hand-off's lock); the search thread reads them and
// adjusts the budget as it goes. Every value is atomic.
#include <atomic>

extern std::atomic<int> maxDepth;
extern std::atomic<float> moveTimeTarget;   // seconds
extern std::atomic<float> extraTime;        // seconds

// WinBoard clock (centiseconds) and level; UCI limits.
extern std::atomic<float> engineClockCs;
extern std::atomic<float> opponentClockCs;
extern std::atomic<int> levelMoves;
extern std::atomic<int> levelIncrement;
extern std::atomic<int> nodeLimit;
extern std::atomic<int> timeExtensionMode;
// WinBoard "st": seconds per move; 0 = none, the level budgets apply.
extern std::atomic<float> secondsPerMove;
// 1 while the budget is a fixed time for this move alone: time left over
// cannot be saved for later moves, so the root search does not stop early to
// save it.
extern std::atomic<int> fixedMoveTime;

// Search control. The search polls them without a lock; they change only
// under the hand-off's lock.
extern std::atomic<int> searching;          // 0 idle, 1 thinking/analysing, 2 pondering
extern std::atomic<int> ponderState;        // 0 none, 1 running, 2 hit, 3 miss
extern std::atomic<int> stopRequest;        // 0 none, 1 move now, 3 abort

constexpr int RequestThink = 0, RequestAnalyse = 1, RequestPonder = 4;
constexpr int PonderNone = 0, PonderRunning = 1, PonderHit = 2, PonderMiss = 3;
constexpr int StopNone = 0, StopMoveNow = 1, StopAbort = 3;
