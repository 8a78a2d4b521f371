#pragma once
// The data files the engine reads at start-up (bitbases, book) are opened only
// when the name is a regular file: opening a FIFO waits for a writer, and a
// directory or a device has no meaningful length.
#include <cstdint>
#include <cstdio>

// The length in bytes of the regular file of that name, or -1 when there is
// none (missing, a directory, a FIFO, a device, unreadable status).
int64_t regularFileSize(const char* fileName);
// Opens the file for binary reading if it is a regular file, and tells its
// length; null (and -1) otherwise.
std::FILE* openRegularFile(const char* fileName, int64_t& length);
// Opens a data file by name: from the working directory when a regular file of
// that name is there, otherwise from the folder that holds the running program
// (where an installation puts the data). An absolute name is taken as it is.
// Null (and -1) when neither place has a regular file of that name.
std::FILE* openDataFile(const char* fileName, int64_t& length);
