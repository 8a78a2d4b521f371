#pragma once
// The shell's side of the search hooks: how the search's reports, its commit
// and the engine's answer reach the front end.

#include "board/move.h"
#include "board/position.h"

// Plays move on position (a copy of the game's, for a look ahead) when it is
// legal there. The notation reader's side effects are undone: the promotion
// choice and the trade square the next search's recapture rule reads stay the
// game's. 1 when the move was played.
int probeMove(Position& position, Move move);

// Fills in the search hooks (start-up, before the search thread exists).
void connectSearchToShell();
