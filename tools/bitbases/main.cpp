// bitbase_generator: solves the small endings the engine's bitbases need by
// retrograde analysis and writes the six bitbase files.
//   bitbase_generator [output directory]
#include <chrono>
#include <cstdio>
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

void showProgress(int done, int total, const std::string& name) {
    const int filled = done * BarWidth / total;
    std::fprintf(stderr, "\r[%s%s] %2d/%d %-6s", std::string(filled, '#').c_str(),
                 std::string(BarWidth - filled, '.').c_str(), done, total, name.c_str());
    if (done == total) std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : ".";
    const auto start = std::chrono::steady_clock::now();
    retro::defineTables(TableGroups);
    retro::solveAll(Threads, showProgress);
    for (const BitbaseFile& file : fillBitbaseFiles()) {
        const std::vector<uint8_t> encoded = encodeBitbase(file.bytes);
        const std::string path = directory + "/" + file.fileName;
        std::FILE* out = std::fopen(path.c_str(), "wb");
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
