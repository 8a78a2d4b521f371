#pragma once
// The logs the engine appends to (the PGN game log, the error log) are opened
// only as regular files, and never wait: a FIFO of that name would block the
// engine until something read it, and a directory or a device is no log.
#include <cstdio>

// Opens the file for appending text, creating it when it does not exist.
// Null, at once, when the name is anything but a regular file (a FIFO, with or
// without a reader; a directory; a device) or cannot be written.
std::FILE* openLogForAppend(const char* fileName);
