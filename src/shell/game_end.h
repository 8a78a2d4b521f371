#pragma once
#include "board/position.h"

// Prints every game-end line that holds for the position.
void announceGameEnd(const Position& position);
// The game state the position ends the game with (WhiteWon, BlackWon or
// GameDrawn), or GameInProgress when play goes on.
int gameEndResult(const Position& position);
