#include "platform/log_file.h"

#ifdef _WIN32
#include <filesystem>
#include <system_error>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

// A bare file name cannot name a pipe on Windows (pipes live under \\.\pipe\),
// so the type is checked first and the file then opened as usual.
std::FILE* openLogForAppend(const char* fileName) {
    if (!fileName || !*fileName) return nullptr;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(fileName, error);
    const bool absent = status.type() == std::filesystem::file_type::not_found;
    if (!absent && (error || status.type() != std::filesystem::file_type::regular)) return nullptr;
    return std::fopen(fileName, "a");
}

#else

// O_NONBLOCK makes opening a FIFO fail at once when nothing reads it, and
// return at once when something does; the type is then checked on the open
// descriptor itself, so a name swapped in between cannot slip through.
std::FILE* openLogForAppend(const char* fileName) {
    if (!fileName || !*fileName) return nullptr;
    const int descriptor = open(fileName, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY, 0666);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return nullptr;
    }
    // Writes to a regular file never block; the flag is dropped all the same.
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = fdopen(descriptor, "a");
    if (!file) close(descriptor);
    return file;
}

#endif
