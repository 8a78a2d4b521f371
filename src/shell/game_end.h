#pragma once
#include "board/position.h"

// Prints every game-end line that holds for the position.
void announceGameEnd(const Position& position);
