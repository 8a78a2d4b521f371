// bitbase_generator: solves the small endings the engine's bitbases need by
// retrograde analysis and writes the six bitbase files.
//   bitbase_generator [OUTPUT_DIRECTORY]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bitbase_files.h"
#include "retrograde.h"

namespace {

constexpr int Threads = 2;
constexpr int BarWidth = 40;

// Each table is solved after the tables its captures and promotions lead to;
// the tables of one group do not lead into each other.
const std::vector<std::vector<std::string>> TableGroups = {
    {"KQK", "KRK", "KBK", "KNK"},
    {"KPK"},
    {"KQQK", "KQRK", "KQBK", "KQNK", "KRRK", "KRBK", "KRNK", "KBBK", "KBNK", "KNNK",
     "KQKQ", "KQKR", "KQKB", "KQKN", "KRKR", "KRKB", "KRKN", "KBKB", "KBKN", "KNKN"},
    {"KQPK", "KRPK", "KBPK", "KNPK", "KQKP", "KRKP", "KBKP", "KNKP"},
    {"KPPK", "KPKP"},
    {"KQPKP", "KRPKP", "KBPKP", "KNPKP"},   // a blocked pair and one more man
    {"KPPKP"},
};

// Integer division rounds down, so 7 of 30 fills 280 / 30 = 9 marks and the bar is full only at
// the end. The carriage return redraws the same line, and padding the name to six characters wipes
// a longer one before it. The total must not be zero.
void showProgress(int done, int total, const std::string& name) {
    const int filled = done * BarWidth / total;
    std::fprintf(stderr, "\r[%s%s] %2d/%d %-6s", std::string(filled, '#').c_str(),
                 std::string(BarWidth - filled, '.').c_str(), done, total, name.c_str());
    if (done == total) std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

const char* const Usage =
    "usage: bitbase_generator [OUTPUT_DIRECTORY]\n"
    "Solves the small endings by retrograde analysis and writes the six bitbase\n"
    "files (KPK.qbb, KPKP.qbb, KPKQ.qbb, KPKR.qbb, KPPK.qbb, KPPKP.qbb) into the\n"
    "directory, which must exist (default: the working directory). Progress goes\n"
    "to standard error. Exit status: 0 written, 1 a file cannot be written,\n"
    "2 bad arguments.\n";

// Returns the status for bad arguments, so main can report and leave in one statement.
int usageError(const std::string& reason) {
    std::fprintf(stderr, "bitbase_generator: %s\n%s", reason.c_str(), Usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is looked for among all arguments first, so it is shown even when the rest would be
    // refused.
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
    }
    if (argc > 2) return usageError("too many arguments");
    // A directory whose name starts with a dash has to be given as a path such as ./-name.
    if (argc == 2 && argv[1][0] == '-') return usageError(std::string("unknown option ") + argv[1]);
    const std::string directory = argc > 1 ? argv[1] : ".";
    // Checked before the long solving, not after it.
    std::error_code error;
    // With the error argument a failed lookup gives false instead of throwing, and so ends in the
    // same message.
    if (!std::filesystem::is_directory(directory, error)) {
        std::fprintf(stderr, "bitbase_generator: %s is not a directory\n", directory.c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    // The order is fixed: solving needs the table list, and filling the files needs the solved
    // values.
    retro::defineTables(TableGroups);
    retro::solveAll(Threads, showProgress);
    // All six arrays are filled before the first file is opened, so a conflict found while filling
    // stops the program with nothing written.
    for (const BitbaseFile& file : fillBitbaseFiles()) {
        const std::vector<uint8_t> encoded = encodeBitbase(file.bytes);
        const std::string path = directory + "/" + file.fileName;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        // The close is reached only after a complete write, and its result counts because buffered
        // data may fail to reach the disk only then. Files finished earlier stay in place when a
        // later one fails.
        if (!out || std::fwrite(encoded.data(), 1, encoded.size(), out) != encoded.size() || std::fclose(out) != 0) {
            std::fprintf(stderr, "bitbase_generator: cannot write %s\n", path.c_str());
            return 1;
        }
        std::fprintf(stderr, "%-10s %8zu bytes\n", file.fileName.c_str(), encoded.size());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "bitbases generated in %.1f s\n", seconds);
    return 0;
}
