// Loading bitbase files (well-formed, truncated and inconsistent ones written
// here) and the probes' index layouts, checked with files that hold a single
// set bit at an index worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#if defined(__unix__)
#include <sys/stat.h>
#endif

#include "board/keys.h"
#include "board/position.h"
#include "eval/bitbase.h"
#include "eval/bitbase_index.h"
#include "eval/tables.h"
#include "bitbase_test_support.h"
#include "../temporary_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

void putInt32(Bytes& out, int32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
}

Bytes bitbaseFile(int32_t totalBytes, int32_t blockCount, int32_t blockSize, const std::vector<uint16_t>& index,
                  const Bytes& data) {
    Bytes out;
    putInt32(out, totalBytes);
    putInt32(out, blockCount);
    putInt32(out, blockSize);
    for (uint16_t entry : index) out.push_back(static_cast<uint8_t>(entry)), out.push_back(static_cast<uint8_t>(entry >> 8));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Two stored blocks of 4 bytes: logical block 0 uses stored block 1 (all ones),
// logical block 1 stored block 0 (all zeros).
Bytes twoBlockFile() { return bitbaseFile(8, 2, 4, {1, 0}, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}); }

// A file of `positions` bits with only `index` set.
Bytes singleBitFile(int32_t positions, int64_t index) {
    constexpr int32_t BlockSize = 64;
    const int32_t totalBytes = positions / 8;
    std::vector<uint16_t> blocks(totalBytes / BlockSize, 0);
    blocks[(index >> 3) / BlockSize] = 1;
    Bytes data(2 * BlockSize, 0);
    data[BlockSize + ((index >> 3) % BlockSize)] = static_cast<uint8_t>(1 << (index & 7));
    return bitbaseFile(totalBytes, 2, BlockSize, blocks, data);
}

Position fromFen(const std::string& text) {
    Position position;
    EXPECT_EQ(parseFen(position, text.c_str(), static_cast<int>(text.size())), 1) << text;
    return position;
}

class BitbaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildEvalTables();
        keyRandom();
    }
    SavedBitbases saved;

    static void loadSingleBit(Bitbase& bitbase, int32_t positions, int64_t index) {
        ASSERT_EQ(loadBitbase(bitbase, writeTemporary("single.qbb", singleBitFile(positions, index)).c_str()), 1);
    }
};

TEST_F(BitbaseTest, ReadsBitsThroughTheBlockIndex) {
    Bitbase bitbase{};
    ASSERT_EQ(loadBitbase(bitbase, writeTemporary("two.qbb", twoBlockFile()).c_str()), 1);
    EXPECT_EQ(bitbase.totalBytes, 8);
    EXPECT_EQ(bitbase.blockSize, 4);
    EXPECT_EQ(bitbase.blockCount, 2);
    EXPECT_EQ(probeBitbase(bitbase, 0), 1);
    EXPECT_EQ(probeBitbase(bitbase, 31), 1);
    EXPECT_EQ(probeBitbase(bitbase, 32), 0);
    EXPECT_EQ(probeBitbase(bitbase, 63), 0);
    EXPECT_EQ(probeBitbase(bitbase, 64), NoVerdict);
    EXPECT_EQ(probeBitbase(bitbase, -1), NoVerdict);
    loadBitbase(bitbase, "");   // fails, freeing what the test loaded
}

TEST_F(BitbaseTest, RejectsFilesThatDoNotHoldWhatTheirHeaderSays) {
    const Bytes good = twoBlockFile();
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"empty file", {}},
        {"header cut short", Bytes(good.begin(), good.begin() + 10)},
        {"data cut short", Bytes(good.begin(), good.end() - 1)},
        {"block index cut short", Bytes(good.begin(), good.begin() + 14)},
        {"trailing bytes", [&] { Bytes b = good; b.push_back(0); return b; }()},
        {"block size not a power of two", bitbaseFile(6, 2, 3, {1, 0}, Bytes(6, 0))},
        {"block size zero", bitbaseFile(8, 2, 0, {}, Bytes(8, 0))},
        {"negative block size", bitbaseFile(8, 2, -4, {1, 0}, Bytes(8, 0))},
        {"negative total", bitbaseFile(-8, 2, 4, {}, Bytes(8, 0))},
        {"total not a whole number of blocks", bitbaseFile(10, 2, 4, {1, 0}, Bytes(8, 0))},
        {"no stored block", bitbaseFile(8, 0, 4, {0, 0}, {})},
        {"negative block count", bitbaseFile(8, -1, 4, {0, 0}, {})},
        {"block number past the stored blocks", bitbaseFile(8, 2, 4, {2, 0}, Bytes(8, 0))},
        {"more stored blocks than logical ones", bitbaseFile(8, 3, 4, {0, 1}, Bytes(12, 0))},
        {"huge total", bitbaseFile(0x7FFFFFF0, 1, 16, {}, Bytes(16, 0))},
    };
    for (const Case& c : cases) {
        Bitbase bitbase{};
        EXPECT_EQ(loadBitbase(bitbase, writeTemporary("bad.qbb", c.bytes).c_str()), 0) << c.name;
        EXPECT_EQ(bitbase.data, nullptr) << c.name;
        EXPECT_EQ(probeBitbase(bitbase, 0), NoVerdict) << c.name;
    }
    Bitbase missing{};
    EXPECT_EQ(loadBitbase(missing, (testing::TempDir() + "no-such-file.qbb").c_str()), 0);
    EXPECT_EQ(probeBitbase(missing, 0), NoVerdict);
}

// Only regular files are opened, and one longer than its layout allows is not
// read at all.
TEST_F(BitbaseTest, OnlyRegularFilesOfAPlausibleSizeAreRead) {
    const std::string directory = temporaryPath("directory.qbb");
    std::filesystem::create_directory(directory);
    Bitbase bitbase{};
    EXPECT_EQ(loadBitbase(bitbase, directory.c_str()), 0);
    std::filesystem::remove(directory);

    // A consistent file of twice the KPK layout's bits: accepted without a
    // limit, rejected under the KPK limit.
    const std::string doubled = writeTemporary("doubled.qbb", singleBitFile(2 * KpkPositions, 5));
    EXPECT_EQ(loadBitbase(bitbase, doubled.c_str()), 1);
    EXPECT_EQ(loadBitbase(bitbase, doubled.c_str(), KpkPositions / 8), 0);
    EXPECT_EQ(probeBitbase(bitbase, 5), NoVerdict);
    EXPECT_EQ(loadBitbase(bitbase, writeTemporary("single.qbb", singleBitFile(KpkPositions, 5)).c_str(),
                          KpkPositions / 8), 1);
    EXPECT_EQ(probeBitbase(bitbase, 5), 1);

    // Sparse, far longer than any layout: rejected before anything is read.
    const std::string huge = writeTemporary("huge.qbb", singleBitFile(KpkPositions, 5));
    std::filesystem::resize_file(huge, std::uintmax_t{3} << 30);
    EXPECT_EQ(loadBitbase(bitbase, huge.c_str()), 0);
    std::filesystem::remove(huge);

#if defined(__unix__)
    // Opening a FIFO would wait for a writer for ever.
    const std::string fifo = temporaryPath("fifo.qbb");
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(loadBitbase(bitbase, fifo.c_str()), 0);
    std::remove(fifo.c_str());
#endif
    loadBitbase(bitbase, "");   // frees what the test loaded
}

TEST_F(BitbaseTest, RejectedReloadLeavesTheBaseAbsent) {
    Bitbase bitbase{};
    ASSERT_EQ(loadBitbase(bitbase, writeTemporary("two.qbb", twoBlockFile()).c_str()), 1);
    const Bytes good = twoBlockFile();
    EXPECT_EQ(loadBitbase(bitbase, writeTemporary("cut.qbb", Bytes(good.begin(), good.end() - 2)).c_str()), 0);
    EXPECT_EQ(probeBitbase(bitbase, 0), NoVerdict);
}

// White king e6, pawn e5, black king e8, White to move: mirrored to the d-file,
// K = d6 (19), k = d8 (3), stm 1, pf 3, pawn row 3:
// 19 + 64*3 + 4096 + 8192*3 + 32768*2.
constexpr int64_t KpkE5Index = 94419;

TEST_F(BitbaseTest, KpkIndexMirrorsFilesAndTurnsTheBoardForBlack) {
    loadSingleBit(KpkBitbase, KpkPositions, KpkE5Index);
    const struct {
        const char* fen;
        int bit;
    } cases[] = {
        {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 1},   // e-file, mirrored
        {"3k4/8/3K4/3P4/8/8/8/8 w - - 0 1", 1},   // the mirror image itself
        {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", 0},   // other side to move
        {"8/8/8/8/3p4/3k4/8/3K4 b - - 0 1", 1},   // Black's pawn: board turned
        {"8/8/8/8/3p4/3k4/8/3K4 w - - 0 1", 0},
        {"4k3/8/4K3/8/4P3/8/8/8 w - - 0 1", 0},   // pawn one row further back
    };
    for (const auto& c : cases) EXPECT_EQ(probeKpk(fromFen(c.fen)), c.bit) << c.fen;
}

// After the pre-move b2-b4 (Black to move): R = h5 (31), k = h8 (7), pf 1,
// pawn row 4, stm 0, K = c1 (58): 31 + 64*7 + 4096 + 16384*3 + 131072*58.
constexpr int64_t KpkrB4Index = 7655903;

TEST_F(BitbaseTest, KpkrAdvancesPawnsFromTheSecondAndThirdRank) {
    loadSingleBit(KpkrBitbase, KpkrPositions, KpkrB4Index);
    const struct {
        const char* fen;
        int verdict;
    } cases[] = {
        {"7k/8/8/7r/1P6/8/8/2K5 b - - 0 1", 1},             // already in the table
        {"7k/8/8/7r/8/8/1P6/2K5 w - - 0 1", 1},             // two squares forward
        {"7k/8/8/7r/8/1P6/8/2K5 w - - 0 1", 1},             // one square forward
        {"7k/8/8/7r/8/8/1P6/2K5 b - - 0 1", RookSideWins},  // rook side to move
        {"7k/8/8/8/8/1r6/1P6/2K5 w - - 0 1", RookSideWins}, // blocked at once
        {"7k/8/8/8/1r6/8/1P6/2K5 w - - 0 1", RookSideWins}, // second square taken
        {"7k/8/8/8/8/8/1P6/2K4r w - - 0 1", RookSideWins},  // the advance leaves the king in check
        {"8/8/8/8/8/1K6/1P6/2k4r w - - 0 1", RookSideWins}, // the king in front of the pawn
        {"2k5/8/1p6/8/8/8/8/2K4R b - - 0 1", 0},            // Black's pawn advances into an empty entry
    };
    for (const auto& c : cases) EXPECT_EQ(probeKpkr(fromFen(c.fen)), c.verdict) << c.fen;
}

// Where the pawn cannot simply be advanced, the pawn side's legal moves answer:
// taking the rook holds, a move into the table gives its entry, and a move that
// leaves the pawn below the table counts as a rook win.
TEST_F(BitbaseTest, KpkrPawnSideInCheckIsValuedByItsMoves) {
    // After b2-b4 blocks the check: K = a4 (32), k = h8 (7), pawn b4 (33), R = h4 (39), rook side to move.
    loadSingleBit(KpkrBitbase, KpkrPositions, kpkrIndex(32, 7, 33, 39, 0));
    const struct {
        const char* fen;
        int verdict;
    } cases[] = {
        {"8/3r4/3K4/8/8/3P4/8/3k4 w - - 0 1", 1},             // in check, Kxd7
        {"7k/8/8/8/K6r/8/1P6/8 w - - 0 1", 1},                // in check, b2-b4 blocks into a set entry
        {"7k/8/8/8/K5r1/8/1P6/8 w - - 0 1", RookSideWins},    // the same block reaches an empty entry...
        {"7k/8/8/8/8/1P6/8/K6r w - - 0 1", RookSideWins},     // only king moves, the pawn stays behind
        {"7k/8/8/8/1r6/1PK5/8/8 w - - 0 1", 1},               // blocked by the rook, which the king takes
        {"8/8/8/8/8/8/5k1P/r6K w - - 0 1", 0},                // in check with no move: mated
    };
    for (const auto& c : cases) EXPECT_EQ(probeKpkr(fromFen(c.fen)), c.verdict) << c.fen;
}

// A position whose side to move may take en passant is not what the table
// holds; it is not probed. The same placement without that right is.
TEST_F(BitbaseTest, PositionsWithAUsableEnPassantRightAreNotProbed) {
    // KPKP for White: e4 against d4, K = e1 mirrored to d1 (59), k = e8 to d8 (3), Black to move.
    loadSingleBit(KpkpBitbase, KppkPositions, kpkpIndex(59, 3, bitbaseSquare(D4), bitbaseSquare(E4), 0));
    // KPPKP: blocked pair a3/a4, free pawn b4, K = c1 (58), k = h8 (7), Black to move.
    loadSingleBit(KppkpBitbase, KppkPositions, kppkpIndex(58, 7, bitbaseSquare(B4), bitbaseSquare(A4), 0));
    const struct {
        const char* fen;
        bool blockedEnding;
        int verdict;
    } cases[] = {
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", false, NoProbe},   // d4xe3 possible
        {"4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1", false, 1},
        {"7k/8/8/8/pP6/P7/8/2K5 b - b3 0 1", true, NoProbe},     // a4xb3 possible
        {"7k/8/8/8/pP6/P7/8/2K5 b - - 0 1", true, 1},
    };
    for (const auto& c : cases) {
        const Position position = fromFen(c.fen);
        EXPECT_EQ(c.blockedEnding ? probeKppkp(position) : probeKpkp(position, White), c.verdict) << c.fen;
    }
}

// The search marks the positions after a null move by setting the top bit of
// the en-passant square; such a mark is no right, and the probe never looks
// beyond the board for capturers. Here the bytes after the position are pawn
// codes, which a look past the board would take for a capturer.
TEST_F(BitbaseTest, ANullMoveMarkIsNoEnPassantRight) {
    loadSingleBit(KpkpBitbase, KppkPositions, kpkpIndex(59, 3, bitbaseSquare(D4), bitbaseSquare(E4), 0));
    Position positions[2];
    for (const int marked : {NoEpSquare | 128, E3 | 128}) {
        positions[0] = fromFen("4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1");
        positions[0].epSquare = static_cast<uint8_t>(marked);
        std::memset(&positions[1], BlackPawn, sizeof positions[1]);
        EXPECT_EQ(probeKpkp(positions[0], White), 1) << marked;
    }
}

TEST_F(BitbaseTest, AbsentFilesAreNotProbed) {
    const Position kpk = fromFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    EXPECT_EQ(probeKpk(kpk), NoProbe);
    EXPECT_EQ(probeKpkr(fromFen("8/3r4/3K4/8/8/3P4/8/3k4 w - - 0 1")), NoProbe);
    loadSingleBit(KpkBitbase, KpkPositions, 0);
    EXPECT_EQ(probeKpk(kpk), 0);
}

// Pawn a7 (code 0), K = b7 (9), Q = h2 (55), k = h8 (7), White to move:
// 55 + 64*7 + 4096 + 32768*9.
constexpr int64_t KpkqA7Index = 299511;

TEST_F(BitbaseTest, KpkqCoversRookAndBishopPawnsNearPromotionOnly) {
    loadSingleBit(KpkqBitbase, KpkqPositions, KpkqA7Index);
    const struct {
        const char* fen;
        int verdict;
    } cases[] = {
        {"7k/PK6/8/8/8/8/7q/8 w - - 0 1", 1},
        {"k7/6KP/8/8/8/8/q7/8 w - - 0 1", 1},          // h-pawn, mirrored
        {"k7/8/8/8/8/8/7Q/K7 b - - 0 1", NoVerdict},   // no pawn at all
        {"7k/1PK5/8/8/8/8/7q/8 w - - 0 1", NoVerdict}, // knight pawn
        {"7k/3PK3/8/8/8/8/7q/8 w - - 0 1", NoVerdict}, // centre pawn
        {"7k/P7/8/1K6/8/8/7q/8 w - - 0 1", NoVerdict}, // king on its fifth rank
        {"7k/8/8/8/P7/1K6/7q/8 w - - 0 1", NoVerdict}, // pawn on its fourth rank
        {"8/7Q/8/8/8/8/pk6/7K b - - 0 1", 1},          // Black's a-pawn: board turned
    };
    for (const auto& c : cases) EXPECT_EQ(probeKpkq(fromFen(c.fen)), c.verdict) << c.fen;
}

// KPPK: main pawn a2 (first slot, files sorted), second b3 (41), K = c1 (58),
// k = h8 (7), White to move: 1 + 2*58 + 128*7 + 32768*5 + 196608*(41 - 8).
constexpr int64_t KppkA2B3Index = 6652917;
// KPKP for White: pawn e2 mirrored to d2, Black's d7 to e7 (12), K = d1 (59),
// k = d8 (3), White to move: 1 + 2*59 + 128*3 + 8192*3 + 32768*5 + 196608*4.
constexpr int64_t KpkpE2Index = 975351;

TEST_F(BitbaseTest, TwoPawnLayoutsTakeTheMainPawnAndMirrorByIt) {
    loadSingleBit(KppkBitbase, KppkPositions, KppkA2B3Index);
    loadSingleBit(KpkpBitbase, KppkPositions, KpkpE2Index);
    EXPECT_EQ(probeKppk(fromFen("7k/8/8/8/8/1P6/P7/2K5 w - - 0 1")), 1);
    EXPECT_EQ(probeKppk(fromFen("7k/8/8/8/8/P7/1P6/2K5 w - - 0 1")), 0);   // pawns exchanged
    EXPECT_EQ(probeKppk(fromFen("2k5/p7/1p6/8/8/8/8/7K b - - 0 1")), 1);   // colours exchanged
    const Position white = fromFen("4k3/3p4/8/8/8/8/4P3/4K3 w - - 0 1");
    EXPECT_EQ(probeKpkp(white, White), 1);
    EXPECT_EQ(probeKpkp(white, Black), 0);
    EXPECT_EQ(probeKpkp(fromFen("3k4/3p4/8/8/8/8/4P3/3K4 b - - 0 1"), Black), 1);   // colours exchanged
    EXPECT_EQ(probeKpkp(fromFen("3k4/3p4/8/8/8/8/4P3/3K4 b - - 0 1"), White), 0);
}

// Blocked pair e4/e5, free pawn a2, K = c1 (58), k = h8 (7), White to move:
// 1 + 2*58 + 128*7 + 32768*5 + 196608*(28 - 8).
constexpr int64_t KppkpE5Index = 4097013;

TEST_F(BitbaseTest, KppkpNeedsTheSinglePawnBlocked) {
    loadSingleBit(KppkpBitbase, KppkPositions, KppkpE5Index);
    const struct {
        const char* fen;
        int verdict;
    } cases[] = {
        {"7k/8/8/4p3/4P3/8/P7/2K5 w - - 0 1", 1},
        {"7k/8/8/4p3/4P3/8/P7/2K5 b - - 0 1", 0},
        {"7k/8/8/4p3/8/4P3/P7/2K5 w - - 0 1", NoVerdict},   // not blocked
        {"2k5/p7/8/4p3/4P3/8/8/7K b - - 0 1", 1},           // Black holds the pair: board turned
    };
    for (const auto& c : cases) EXPECT_EQ(probeKppkp(fromFen(c.fen)), c.verdict) << c.fen;
}

}  // namespace
