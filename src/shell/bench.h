#pragma once
#include <cstdint>

#include "board/move.h"

// "bench [DEPTH]" command-line mode; returns the exit status.
int runBench(int argc, char** argv);
// One bench search from a fresh state: the nodes searched (0 when the text is
// rejected), the score, the best move and the milliseconds the search took.
uint64_t benchPosition(const char* fen, int depth, int& score, Move& best, int& searchMs);
