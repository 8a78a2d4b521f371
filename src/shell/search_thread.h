#pragma once
// The hand-off between the command thread and the one search thread.
#include "platform/event.h"

// Auto-reset: a request is waiting for the search thread.
extern Event searchStartEvent;
// Manual: the search thread is idle or searching, i.e. not committing a move.
extern Event searchInterruptibleEvent;
// Manual: the search thread waits for a request.
extern Event searchIdleEvent;

// Starts the search thread (start-up, after the events exist).
void startSearchThread();
// Wakes the thread with a request unless a search or ponder search runs.
void startSearch(int request);
// Wakes the thread with a request, unconditionally. Until the thread has taken
// its copy of the game position the command thread must keep off it, so the
// "interruptible" state is cleared before the thread is woken.
void requestSearch(int request);
// Waits (at most 1 s per event) for the thread to leave a commit, aborts the
// search and waits for it to be idle.
void waitForSearchIdle();
// Analysis: 1200 s target, abort, 50 ms pause, then an analysis request.
void startAnalysis();
// Table size changes and clearing never free or wipe memory under a running
// search: while the search thread is busy they wait for it to come back idle.
void changeHashSize(int megabytes);
void clearHashWhenIdle();

// After the opponent's move was made on currentPosition: when a ponder search
// runs, it becomes a hit (the position is the one pondered on, byte for byte)
// or a miss (always a miss when the move ended the game: there is nothing to
// reply). Returns the new ponder state, or PonderNone when no ponder search
// was running. The decision and the end of a ponder search exclude each other,
// so a search that ends by itself is never left behind with a stale state.
int resolvePonderMove(bool gameEnded);

// Search-thread side: ponder on the predicted reply after the engine's move.
void startPondering();
