// "bench [DEPTH]": a fixed-depth search of a fixed set of positions. The node
// total is the engine's functional signature: any change to what the search
// does shows up in it, and both builds must print the same figure.
#include "shell/bench.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/gamerecord.h"
#include "board/notation.h"
#include "board/position.h"
#include "platform/clock.h"
#include "search/root.h"
#include "search/search_state.h"
#include "search/tt.h"
#include "shell/bench_positions.h"
#include "shell/engine_state.h"

namespace {

constexpr int DefaultBenchDepth = 8;
constexpr int MaxBenchDepth = 30;

int benchDepth(int argc, char** argv) {
    if (argc < 3) return DefaultBenchDepth;
    char* end = nullptr;
    long depth = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || depth < 1 || depth > MaxBenchDepth) return 0;
    return static_cast<int>(depth);
}

// Every position starts from the same state: empty table at age 0, no game
// history, no clock.
void freshState(const Position& position) {
    clearHash();
    TransTable.searchAge = 0;
    std::memset(RepetitionKeys, 0, sizeof RepetitionKeys);
    clearGameRecord(nullptr);
    currentPosition = position;
    gameStartPosition = position;
    stopRequest = StopNone;
    ponderState = PonderRunning;   // no clock checks: the depth alone ends the search
    nodeLimit = 0;
    lastTradeSquare = 0;
}

}  // namespace

uint64_t benchPosition(const char* fen, int depth, int& score, Move& best, int& searchMs) {
    Position position;
    if (!parseFen(position, fen, static_cast<int>(std::strlen(fen)))) return 0;
    freshState(position);
    const int start = processClockMs();
    score = searchRoot(position, position, ModeAnalyse, depth);
    searchMs = processClockMs() - start;
    best = PvTable[1].length > 0 ? PvTable[1].moves[0] : NoMove;
    ponderState = PonderNone;
    return nodeCount;
}

int runBench(int argc, char** argv) {
    const int depth = benchDepth(argc, argv);
    if (depth == 0) {
        std::fprintf(stderr, "usage: %s bench [DEPTH 1..%d]\n", argv[0], MaxBenchDepth);
        return 1;
    }
    postThinking = 0;
    uciMode = 0;
    uint64_t total = 0;
    int elapsedMs = 0;   // searching only: clearing the table is not the search's speed
    for (int i = 0; i < BenchPositionCount; ++i) {
        int score = 0;
        Move best = NoMove;
        int searchMs = 0;
        uint64_t nodes = benchPosition(BenchPositions[i], depth, score, best, searchMs);
        elapsedMs += searchMs;
        if (nodes == 0) {
            std::fprintf(stderr, "bench position %d rejected: %s\n", i + 1, BenchPositions[i]);
            return 1;
        }
        char moveText[16] = "";
        if ((best & MoveKeyMask) >= 256) formatUciMove(moveText, best);
        std::printf("%2d depth %d score %d nodes %llu best %s\n", i + 1, depth, score,
                    static_cast<unsigned long long>(nodes), moveText);
        total += nodes;
    }
    const unsigned long long rate = elapsedMs > 0 ? total * 1000ull / static_cast<unsigned>(elapsedMs) : 0;
    std::printf("Nodes searched: %llu\n", static_cast<unsigned long long>(total));
    std::printf("Nodes/second: %llu\n", rate);
    std::fflush(stdout);
    return 0;
}
