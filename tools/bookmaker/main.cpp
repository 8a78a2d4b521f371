// bookmaker: builds an opening-book file for the engine from PGN games.
//
//   bookmaker [options] -o BOOK.qcb GAMES.pgn...
//     --max-ply N      deepest position stored (default 20)
//     --min-games N    leave out positions reached in fewer games (default 1)
//     --main-share P   a move played in at least P% as many games as the most
//                      played move from its position is a main line (default 50)
//     --avoid-score P  a move scoring below P% for its side is avoided (default 35)
//     --min-side-games N  leave out a side line played in fewer than N games
//                      from a position that has a main line (default 1: keep all)
//     --dump           print every stored position: weight, ply, leaf or inner, FEN, line
//     --allow-errors   exit 0 even when games had to be skipped
//
// A game with an illegal, ambiguous or unreadable move is reported with its
// file, line and number and left out. Exit status: 0 success, 1 games were
// skipped, 2 bad arguments or a file that cannot be read or written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/keys.h"
#include "eval/tables.h"
#include "platform/clock.h"
#include "search/book.h"
#include "book_builder.h"
#include "pgn_reader.h"

namespace {

const char* const Usage =
    "usage: bookmaker [options] [-o BOOK.qcb] GAMES.pgn...\n"
    "Builds an opening book for the engine from PGN games.\n"
    "  -o BOOK            the book file to write\n"
    "  --max-ply N        deepest position stored (default 20)\n"
    "  --min-games N      leave out positions reached in fewer games (default 1)\n"
    "  --main-share P     a move played in at least P% as many games as the most\n"
    "                     played move from its position is a main line (default 50)\n"
    "  --avoid-score P    a move scoring below P% for its side is avoided (default 35)\n"
    "  --min-side-games N leave out a side line played in fewer than N games from a\n"
    "                     position that has a main line (default 1: keep all)\n"
    "  --dump             print every stored position: weight, ply, leaf or inner, FEN, line\n"
    "  --allow-errors     exit 0 even when games had to be skipped\n"
    "  --help             print this and exit\n"
    "Exit status: 0 success, 1 games were skipped, 2 bad arguments or a file that\n"
    "cannot be read or written.\n";

int usage(const char* reason) {
    std::fprintf(stderr, "bookmaker: %s\n%s", reason, Usage);
    return 2;
}

bool readNumber(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < low || number > high) return false;
    value = static_cast<int>(number);
    return true;
}

bool readFile(const char* name, std::string& text) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

bool writeBook(const char* name, const std::vector<BookRecord>& records) {
    FILE* file = std::fopen(name, "wb");
    if (!file) return false;
    bool written = true;
    for (const BookRecord& record : records) {
        uint8_t bytes[BookRecordSize];
        encodeBookRecord(bytes, record.indexKey, record.lockKey, record.weight);
        written = written && std::fwrite(bytes, 1, BookRecordSize, file) == BookRecordSize;
    }
    return std::fclose(file) == 0 && written;
}

void dump(const std::vector<BookRecord>& records) {
    for (const BookRecord& record : records) {
        char fen[FenBufferSize];
        writeFen(fen, record.position->sample);
        std::printf("%d %d %s %s ; %s\n", record.weight, record.depth, record.leaf ? "leaf" : "inner", fen,
                    record.position->path.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    BookBuilder builder;
    const char* outputName = nullptr;
    bool dumpPositions = false, allowErrors = false;
    std::vector<const char*> inputs;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
    }
    for (int k = 1; k < argc; ++k) {
        const char* argument = argv[k];
        const bool hasValue = k + 1 < argc;
        struct { const char* name; int low, high; int* value; } numeric[] = {
            {"--max-ply", 1, BookPlyLimit, &builder.options.maxPly},
            {"--min-games", 1, 1000000, &builder.options.minGames},
            {"--main-share", 0, 100, &builder.options.mainShare},
            {"--avoid-score", 0, 100, &builder.options.avoidScore},
            {"--min-side-games", 1, 1000000, &builder.options.minSideGames},
        };
        bool matched = false;
        for (auto& option : numeric) {
            if (std::strcmp(argument, option.name) != 0) continue;
            if (!hasValue || !readNumber(argv[++k], option.low, option.high, *option.value))
                return usage((std::string(option.name) + " needs a number from " + std::to_string(option.low) +
                              " to " + std::to_string(option.high)).c_str());
            matched = true;
        }
        if (matched) continue;
        if (std::strcmp(argument, "-o") == 0) {
            if (!hasValue) return usage("-o needs a file name");
            outputName = argv[++k];
        } else if (std::strcmp(argument, "--dump") == 0) {
            dumpPositions = true;
        } else if (std::strcmp(argument, "--allow-errors") == 0) {
            allowErrors = true;
        } else if (argument[0] == '-' && argument[1] != '\0') {
            return usage((std::string("unknown option ") + argument).c_str());
        } else {
            inputs.push_back(argument);
        }
    }
    if (inputs.empty()) return usage("no PGN file given");

    processClockMs();
    buildEvalTables();
    keyRandom();

    int skipped = 0;
    for (const char* input : inputs) {
        PgnReader reader;
        reader.fileName = input;
        if (!readFile(input, reader.text)) {
            std::fprintf(stderr, "bookmaker: cannot read %s\n", input);
            return 2;
        }
        PgnGame game;
        std::string error;
        while (readPgnGame(reader, game, error)) {
            if (!error.empty()) {
                std::fprintf(stderr, "%s\n", error.c_str());
                ++skipped;
                continue;
            }
            addGame(builder, game);
        }
    }

    const std::vector<BookRecord> records = bookRecords(builder);
    int deepest = 0;
    for (const BookRecord& record : records) deepest = record.depth > deepest ? record.depth : deepest;
    if (dumpPositions) dump(records);
    if (outputName && !writeBook(outputName, records)) {
        std::fprintf(stderr, "bookmaker: cannot write %s\n", outputName);
        return 2;
    }
    std::fprintf(dumpPositions ? stderr : stdout,
                 "bookmaker: %zu positions from %d lines in %d games (%d skipped), deepest ply %d%s%s\n",
                 records.size(), builder.linesAdded, builder.gamesAdded, skipped, deepest,
                 outputName ? ", written to " : "", outputName ? outputName : "");
    return skipped > 0 && !allowErrors ? 1 : 0;
}
