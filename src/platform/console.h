#pragma once
// Standard output as the front end's pipe.

// A write to a pipe whose reader has gone fails with an error instead of
// ending the process by a signal, so the engine sees it and ends cleanly.
void reportBrokenPipeAsError();
// Writes the text and flushes it; false when either failed.
bool writeAndFlush(const char* text);
