// Evaluations per second over a fixed list of varied positions, with the pawn
// cache cold (every entry invalidated before its evaluation) and warm.
//
//   evalbench64 [ROUNDS]    (evalbench32 for the 32-bit core)
//
// Prints one line per cache state and a checksum of all scores, which must be
// the same for both builds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/keys.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/tables.h"

namespace {

// The checksum depends on this list, so changing an entry makes new sums incomparable with old
// ones.
const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R b KQ -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r4rk1/1b3ppp/p3p3/1p1nq3/3N4/1B2Q3/PP3PPP/R4RK1 w - -",
    "2kr3r/ppp2ppp/2n1b3/4P3/1b6/2N2N2/PPP2PPP/R1B1KB1R w KQ -",
    "r1bq1rk1/pp3ppp/2nbpn2/3p4/2PP4/2NBPN2/PP3PPP/R1BQ1RK1 w - -",
    "r2qr1k1/1p1nbppp/p2pbn2/4p3/4P3/1NN1BP2/PPPQ2PP/2KR1B1R w - -",
    "4r1k1/pp3ppp/2p5/8/2B5/1P3Q2/P4PPP/3q1RK1 w - -",
    "3r2k1/5ppp/8/8/8/8/1B3PPP/6K1 w - -",
    "6k1/5pp1/7p/8/3R4/6P1/r4P1P/6K1 w - -",
    "8/5k2/3p4/2pP1p2/2P2P2/4K3/8/8 w - -",
    "8/8/4k3/3n4/8/3BK3/4P3/8 w - -",
    "8/pp3k2/2p5/5B2/8/2b5/PP3K2/8 b - -",
    "3qk3/p7/8/8/8/8/PP6/3QK3 w - -",
    "k7/8/1K6/8/8/8/8/3BN3 w - -",
    "4k3/8/8/3b4/8/8/8/R3K3 w - -",
    "2k5/8/8/8/8/8/P7/4K3 w - -",
    "r2q2k1/5pp1/8/8/8/8/5PPP/R2Q2K1 w - -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
};
constexpr int PositionCount = sizeof Positions / sizeof Positions[0];

// Parsed once by main, at the same index as the text, so that reading FEN is not part of the
// timing.
Position positions[PositionCount];

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs every position rounds times; cold invalidates the pawn entry first.
long long run(int rounds, bool cold, double& elapsed) {
    long long checksum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        for (const Position& p : positions) {
            // Flips one bit in the entry this position's key selects, so the key stored there no
            // longer matches. That costs little beside clearing the table, but it does count in
            // the cold time.
            if (cold) PawnHashTable[uint32_t(p.pawnKey) & PawnHashMask].keyHigh ^= 1;
            // Adding up the scores also keeps the compiler from dropping the calls as unused.
            checksum += evaluatePosition(p, -30000, 30000);
        }
    }
    elapsed = seconds(start);
    return checksum;
}

constexpr int DefaultRounds = 200000;
// Small enough for an int, so the cast in main loses nothing.
constexpr long MaxRounds = 100000000;

// The caller picks the stream: standard output when help was asked for, standard error after a bad
// argument.
void printUsage(std::FILE* out, const char* program) {
    std::fprintf(out,
                 "usage: %s [ROUNDS]\n"
                 "Evaluates %d fixed positions ROUNDS times (default %d) with the pawn cache\n"
                 "cold and then warm; prints evaluations per second and a checksum of the\n"
                 "scores, the same for both builds.\n",
                 program, PositionCount, DefaultRounds);
}

// The program's own name, without its directory.
const char* programName(const char* path) {
    // The result points into the path passed in; without a slash it is the whole path.
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = programName(argv[0]);
    // All arguments are searched before they are counted, so help is printed even beside surplus
    // ones.
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0) {
            printUsage(stdout, program);
            return 0;
        }
    }
    int rounds = DefaultRounds;
    if (argc > 2) {
        std::fprintf(stderr, "%s: too many arguments\n", program);
        printUsage(stderr, program);
        return 2;
    }
    if (argc == 2) {
        char* end = nullptr;
        const long read = std::strtol(argv[1], &end, 10);
        // Refuses text without digits, trailing characters as in "12x", and values out of range.
        // On overflow strtol returns the largest or smallest long, which the limits refuse too.
        if (end == argv[1] || *end != '\0' || read < 1 || read > MaxRounds) {
            std::fprintf(stderr, "%s: ROUNDS must be a whole number from 1 to %ld, not %s\n", program, MaxRounds,
                         argv[1]);
            printUsage(stderr, program);
            return 2;
        }
        rounds = static_cast<int>(read);
    }
    // The tables and keys are set up before any position is parsed or evaluated, and outside the
    // time that run measures.
    buildEvalTables();
    keyRandom();
    clearPawnHash();
    for (int i = 0; i < PositionCount; ++i) {
        // One unreadable position stops the program, since leaving it out would change both the
        // checksum and the count.
        if (!parseFen(positions[i], Positions[i], int(std::strlen(Positions[i])))) {
            std::fprintf(stderr, "evalbench: cannot read position %d: %s\n", i, Positions[i]);
            return 1;
        }
    }
    // Widened before multiplying: 200000 rounds of 20 positions make 4000000 evaluations per cache
    // state.
    const long long evaluations = static_cast<long long>(rounds) * PositionCount;
    // The cold run comes first, and nothing is cleared in between, so the warm run starts with the
    // entries it left.
    for (bool cold : {true, false}) {
        double elapsed = 0;
        const long long checksum = run(rounds, cold, elapsed);
        // Every round adds the same scores, so dividing by the rounds gives the sum of one round,
        // which can be compared between runs of different length. The test on elapsed avoids
        // dividing by zero.
        std::printf("%-5s pawn cache: %lld evaluations in %.3f s, %.0f per second (checksum %lld)\n",
                    cold ? "cold" : "warm", evaluations, elapsed, elapsed > 0 ? evaluations / elapsed : 0.0, checksum / rounds);
    }
    return 0;
}
