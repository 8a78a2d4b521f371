#include <cstdio>

#include "shell/engine_state.h"
#include "shell/logs.h"

void writeErrorLog(const Position& position, Move move) {
    std::FILE* file = std::fopen("errorlog.txt", "a");
    if (!file) return;
    char gameFen[FenBufferSize];
    char searchFen[FenBufferSize];
    writeFen(gameFen, currentPosition);
    writeFen(searchFen, position);
    std::fprintf(file, "GameBoard: %s \n", gameFen);
    std::fprintf(file, "Move (%d), Invalid Position in search: %s \n", static_cast<int>(move), searchFen);
    std::fclose(file);
}
