#pragma once
// "perft DEPTH [FEN...]" command-line mode; returns the exit status.
#include <cstdint>

#include "board/position.h"

constexpr int MaxPerftDepth = 12;

int runPerft(int argc, char** argv);

// Leaves of the legal move tree below position, each promotion counted once
// per piece. perftCount makes every move on a copy and tests the mover's king;
// perftSearchPathCount filters legality before the move as the search does and
// takes moves back in place (the position is the same when it returns).
uint64_t perftCount(const Position& position, int depth);
uint64_t perftSearchPathCount(Position& position, int depth);
