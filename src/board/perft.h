#pragma once
// "perft DEPTH [FEN...]" command-line mode; returns the exit status.
#include <cstdint>

#include "board/position.h"

constexpr int MaxPerftDepth = 12;

int runPerft(int argc, char** argv);

// Leaves of the legal move tree below position, each promotion counted once
// per piece, counted three ways that must agree:
// perftCount, the fast one the command uses, decides legality from the pins
// and checks of the king found once per node and counts the last ply from the
// move list without making its moves;
// perftSearchPathCount filters legality before the move as the search does and
// takes moves back in place (the position is the same when it returns);
// perftCopyCount makes every move on a copy and tests the mover's king.
uint64_t perftCount(const Position& position, int depth);
uint64_t perftSearchPathCount(Position& position, int depth);
uint64_t perftCopyCount(const Position& position, int depth);
