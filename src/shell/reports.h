#pragma once
#include <cstdint>

void reportLine(int depth, int score, int timeCs, uint32_t nodes, int lowerBound, int withProgress);
void reportRootMove(int index, int move, int score, int bestMove);
void reportProgress(int extraDepth);
