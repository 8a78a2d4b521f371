/*
 * Writes text to standard output and reports failure through the return value.
 */
#include "platform/console.h"

#include <csignal>
#include <cstdio>

void reportBrokenPipeAsError() {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool writeAndFlush(const char* text) {
    const bool written = std::fputs(text, stdout) >= 0;
    // The flush is tested first so that it runs even after a failed fputs.
    return std::fflush(stdout) == 0 && written;
}
