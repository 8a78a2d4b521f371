#pragma once
#include "board/position.h"

// Modes: 0 think (play and announce), 1 analyse, 2 ponder.
int searchRoot(Position& gamePosition, int mode, int depthLimit);
