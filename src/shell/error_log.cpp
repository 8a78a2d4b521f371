#include <cstdio>

#include "platform/log_file.h"
#include "search/root.h"
#include "shell/logs.h"

// Reached from move making inside a search, on the search thread: the game
// position may be changing under it (a ponder search, an analysis), so the
// board logged as the game's is the one this search started from.
void writeErrorLog(const Position& position, Move move) {
    std::FILE* file = openLogForAppend("errorlog.txt");
    if (!file) return;
    char gameFen[FenBufferSize];
    char searchFen[FenBufferSize];
    writeFen(gameFen, rootPosition());
    writeFen(searchFen, position);
    std::fprintf(file, "GameBoard: %s \n", gameFen);
    std::fprintf(file, "Move (%d), Invalid Position in search: %s \n", static_cast<int>(move), searchFen);
    std::fclose(file);
}
