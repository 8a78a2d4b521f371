#pragma once
#include <atomic>

#include "board/move.h"
#include "board/position.h"

// Modes: 0 think (play and announce), 1 analyse, 2 ponder (play only after a
// ponder hit). gameStart is the position the game began from (it chooses the
// draw score). Returns the final score, White's view.
constexpr int ModeThink = 0, ModeAnalyse = 1, ModePonder = 2;
int searchRoot(Position& gamePosition, const Position& gameStart, int mode, int depthLimit);

// The per-iteration set-up of the search position and the root's ply records.
void rootSetup(const Position& gamePosition);

// The position the running (or last) search started from; search thread only.
// The reports check their lines against it and the error log records it.
// searchRoot sets it; a caller that reports or logs outside a search (the unit
// tests of both) sets it first.
const Position& rootPosition();
void setRootPosition(const Position& position);
// Before each iteration: the last iteration's best move goes first; a quiet
// move pushed to second place sinks behind the captures that follow it.
void bestMoveToFront(MoveList& orderedList, Move best, const Position& position);

// The game ply of the root position of the running search.
extern std::atomic<int> rootGamePly;
// firstMoveStartTicks when the first root move of the iteration is not timed.
constexpr int NotTimed = -1;
