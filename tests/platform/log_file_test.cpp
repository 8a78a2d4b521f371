#include "platform/log_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "../temporary_file.h"

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A log that is a regular file, or is not there yet, is appended to.
TEST(LogFile, AppendsToARegularFileAndCreatesAMissingOne) {
    const std::string existing = writeTemporary("existing.pgn", {'o', 'l', 'd', '\n'});
    const std::string missing = temporaryPath("missing.pgn");
    std::remove(missing.c_str());
    for (const std::string& path : {existing, missing}) {
        std::FILE* file = openLogForAppend(path.c_str());
        ASSERT_NE(file, nullptr) << path;
        std::fputs("new\n", file);
        std::fclose(file);
    }
    EXPECT_EQ(contents(existing), "old\nnew\n");
    EXPECT_EQ(contents(missing), "new\n");
    std::remove(existing.c_str());
    std::remove(missing.c_str());
}

// Anything else of that name is skipped at once: a FIFO would block the
// engine until something read it (or, read, would swallow the log).
TEST(LogFile, SkipsWhatIsNoRegularFileWithoutWaiting) {
    const std::string path = temporaryPath("WinboardGames.pgn");
    struct Case {
        const char* name;
        std::function<int()> make;   // returns a descriptor to close afterwards, or -1
    };
    const Case cases[] = {
        {"a FIFO nothing reads", [&] { return mkfifo(path.c_str(), 0600) == 0 ? -1 : -2; }},
        {"a FIFO with a reader",
         [&] { return mkfifo(path.c_str(), 0600) == 0 ? open(path.c_str(), O_RDONLY | O_NONBLOCK) : -2; }},
        {"a directory", [&] { return mkdir(path.c_str(), 0700) == 0 ? -1 : -2; }},
        {"a link into a missing directory",
         [&] { return symlink((path + "-gone/log").c_str(), path.c_str()) == 0 ? -1 : -2; }},
    };
    for (const Case& c : cases) {
        const int reader = c.make();
        ASSERT_NE(reader, -2) << c.name;
        std::FILE* file = openLogForAppend(path.c_str());
        EXPECT_EQ(file, nullptr) << c.name;
        if (file) std::fclose(file);
        if (reader >= 0) {
            char byte;
            EXPECT_LE(read(reader, &byte, 1), 0) << c.name << ": nothing was written into the FIFO";
            close(reader);
        }
        if (std::remove(path.c_str()) != 0) rmdir(path.c_str());
    }
}

}  // namespace
