/*
 * Reads standard input line by line and passes each line to the UCI or WinBoard handler by
 * uciMode, after a full game reset. End of input and quitRequested both lead to quitEngine.
 */
#include "shell/command_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/engine_state.h"
#include "shell/search_thread.h"
#include "shell/uci.h"
#include "shell/winboard.h"

void quitEngine() {
    engineRunning = 0;
    // std::_Exit need not flush stdio buffers, so pending output goes out first.
    std::fflush(stdout);
    // The search thread may still be running; ending without static
    // destructors keeps it from touching torn-down objects.
    std::_Exit(0);
}

void applyHashOptions(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        const char* option = std::strstr(argv[i], "-H");
        int megabytes = 0;
        // "-H64" asks for 64; a word without a number is skipped.
        if (option && std::sscanf(option + 2, "%d", &megabytes) == 1) changeHashSize(megabytes);
    }
}

static void dispatchLine(const char* line) {
    if (uciMode == 1) {
        handleUciLine(line);
    } else if (std::strncmp(line, "uci", 3) == 0) {
        if (std::strncmp(line, "ucinew", 6) != 0) answerUciHandshake();
    } else {
        handleWinboardLine(line);
    }
}

void runCommandLoop() {
    resetGame();
    static char line[LineBufferSize];
    while (quitRequested == 0) {
        if (!std::fgets(line, sizeof line, stdin)) quitEngine();
        dispatchLine(line);
    }
    quitEngine();
}
