// Quillon: a chess engine for WinBoard/XBoard and UCI front ends.
#include <cstdio>
#include <cstring>

#include "board/keys.h"
#include "board/makemove.h"
#include "board/perft.h"
#include "eval/bitbase.h"
#include "eval/pawns.h"
#include "eval/tables.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "search/book.h"
#include "search/search_stack.h"
#include "search/tt.h"
#include "shell/bench.h"
#include "shell/command_loop.h"
#include "shell/engine_state.h"
#include "shell/logs.h"
#include "shell/search_link.h"
#include "shell/search_thread.h"

namespace {

// For a user at a console; a GUI never passes these words.
int printUsage() {
    const char* program = sizeof(void*) == 8 ? "engine64" : "engine32";
    std::printf(
        "%s, a chess engine for WinBoard/XBoard and UCI GUIs.\n"
        "usage: %s [-H<megabytes>]    play over standard input and output: WinBoard/XBoard\n"
        "                                   protocol 2, or UCI from the first \"uci\" line on\n"
        "       %s perft DEPTH [FEN]  count the legal move sequences to DEPTH\n"
        "       %s bench [DEPTH]      search the built-in positions; print nodes and speed\n"
        "       %s --help | --version\n"
        "The bitbases (*.qbb) and the book (TestBook.qcb) are read from the working directory,\n"
        "or else from the folder that holds the program.\n",
        EngineName, program, program, program, program);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return printUsage();
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", EngineName);
        return 0;
    }
    processClockMs();   // the process clock starts here
    setImpossibleMoveReporter(writeErrorLog);
    connectSearchToShell();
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
    loadOpeningBook(activeGameOptions.bookFileName);
    startSearchThread();
    applyHashOptions(argc, argv);
    // The pawn cache is the search thread's; "evaluate" works without it.
    usePawnCacheOnThisThread(false);
    runCommandLoop();
}
