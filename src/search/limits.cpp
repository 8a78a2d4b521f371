/*
 * Start-up values of the settings and control flags shared between threads: no search running, no
 * ponder state, no stop request and no fixed time for the move.
 */
#include "search/limits.h"

std::atomic<int> maxDepth{28};
std::atomic<float> moveTimeTarget{10.0f};
std::atomic<float> extraTime{1.0f};

std::atomic<float> engineClockCs{60.0f};
std::atomic<float> opponentClockCs{60.0f};
std::atomic<int> levelMoves{0};
std::atomic<int> levelIncrement{0};
std::atomic<int> nodeLimit{0};
std::atomic<int> timeExtensionMode{0};
std::atomic<float> secondsPerMove{0.0f};
std::atomic<int> fixedMoveTime{0};

std::atomic<int> searching{0};
std::atomic<int> ponderState{PonderNone};
std::atomic<int> stopRequest{StopNone};
