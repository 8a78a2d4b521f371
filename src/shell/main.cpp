// Quillon: a chess engine for WinBoard/XBoard and UCI front ends.
#include <cstring>

#include "board/keys.h"
#include "board/perft.h"
#include "eval/bitbase.h"
#include "eval/pawns.h"
#include "eval/tables.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "search/bench.h"
#include "search/book.h"
#include "search/search_stack.h"
#include "search/tt.h"
#include "shell/command_loop.h"
#include "shell/engine_state.h"
#include "shell/search_thread.h"

int main(int argc, char** argv) {
    processClockMs();   // the process clock starts here
    copySettings();
    loadBitbases();
    buildEvalTables();
    initialiseSearchPositions();
    keyRandom();
    allocateTable(EngineSettings.hashSizeExponent);

    // Command-line modes for testing and measuring; they need the tables only.
    if (argc >= 2 && std::strcmp(argv[1], "perft") == 0) return runPerft(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "bench") == 0) return runBench(argc, argv);

    // From here the front end reads the output; when it goes, the engine ends.
    reportBrokenPipeAsError();
    loadOpeningBook();
    startSearchThread();
    applyHashOptions(argc, argv);
    // The pawn cache is the search thread's; "evaluate" works without it.
    usePawnCacheOnThisThread(false);
    runCommandLoop();
}
