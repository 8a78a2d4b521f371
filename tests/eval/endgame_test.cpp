#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "eval/bitbase.h"
#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "eval_test_support.h"
#include "../temporary_file.h"

namespace {

// Every test starts without bitbases; whatever was loaded before is put back
// afterwards.
class Endgame : public EvalTest {
protected:
    static constexpr Bitbase* Bases[6] = {&KpkBitbase, &KpkpBitbase, &KpkqBitbase,
                                          &KppkpBitbase, &KpkrBitbase, &KppkBitbase};
    Bitbase saved[6]{};
    void SetUp() override {
        EvalTest::SetUp();
        for (int i = 0; i < 6; ++i) {
            saved[i] = *Bases[i];
            *Bases[i] = Bitbase{};
        }
    }
    void TearDown() override {
        for (int i = 0; i < 6; ++i) {
            loadBitbase(*Bases[i], "no such bitbase file");   // frees what the test loaded
            *Bases[i] = saved[i];
        }
    }
};

int evaluateFen(const char* fen) { return evaluatePosition(fromFen(fen), -30000, 30000); }

struct EndingCase {
    const char* name;
    const char* fen;
    int score;
};

void expectScores(const std::vector<EndingCase>& cases) {
    for (const EndingCase& c : cases) EXPECT_EQ(evaluateFen(c.fen), c.score) << c.name;
}

TEST_F(Endgame, PawnlessEndings) {
    expectScores({
        {"two knights cannot mate", "4k3/8/8/8/8/8/8/2NNK3 w - -", 1},
        {"two black knights cannot mate", "2nnk3/8/8/8/8/8/8/4K3 w - -", -1},
        {"lone bishop draws", "4k3/8/8/8/8/8/8/3BK3 w - -", 0},
        // 70 + 647, then 3 x 72 + 50 for the light corner, minus 8 x king distance 2.
        {"bishop and knight, light bishop, king in the light corner", "k7/8/1K6/8/8/8/8/3BN3 w - -", 967},
        // Dark bishop: the table is read at a1, the mirror of a8 (5).
        {"bishop and knight, dark bishop, king in the wrong corner", "k7/8/1K6/8/8/8/8/2B1N3 w - -", 766},
        {"black bishop and knight, mirrored", "3bn3/8/8/8/8/1k6/8/K7 b - -", -967},
        // 70 + 510 + 300 - 2 x EdgeTable[e8] (-28), minus 8 x 7.
        {"rook against bare king", "4k3/8/8/8/8/8/8/R3K3 w - -", 880},
        // 178 - 16 x 7 = 66, scaled to 3/16.
        {"rook against bishop", "4k3/8/8/3b4/8/8/8/R3K3 w - -", 12},
        // 195 - 112 = 83; the knight's distance from its king counts: (83 + 16 x 6) >> 2.
        {"rook against a stray knight", "4k3/8/8/8/8/8/3n4/R3K3 w - -", 44},
        {"rook against a knight beside its king", "4k3/3n4/8/8/8/8/8/R3K3 w - -", 24},
    });
}

TEST_F(Endgame, PawnEndingsWithoutBitbases) {
    expectScores({
        // The defending king in the corner zone of a rook pawn holds the draw.
        {"rook pawn, king in the corner", "1k6/8/8/8/8/8/P7/4K3 w - -", 0},
        // 104 static, +100 no black pawns, +110 outside pawn, then halved; without
        // its file the ending gets no winning-king term.
        {"rook pawn, king near the corner", "2k5/8/8/8/8/8/P7/4K3 w - -", 157},
        // The a6 pawn outruns the king on h8: +495.
        {"pawn race won", "7k/8/P7/8/8/8/8/K7 w - -", 759},
        {"king catches the pawn", "8/2k5/P7/8/8/8/8/K7 b - -", 185},
        {"lone centre pawn", "4k3/8/8/8/8/8/4P3/4K3 w - -", 309},
    });
}

TEST_F(Endgame, FewPieceEndings) {
    expectScores({
        // Opposite bishops with one pawn in all: 183 >> 4.
        {"opposite bishops, one pawn", "7k/8/3b4/8/2B1P3/8/4K3/8 w - -", 11},
        {"bishops of one colour, one pawn", "7k/3b4/8/8/2B1P3/8/4K3/8 w - -", 183},
        // Queens each and three pawns: 109 scaled to 5/8.
        {"queens with three pawns", "3qk3/p7/8/8/8/8/PP6/3QK3 w - -", 67},
    });
}

TEST_F(Endgame, ScalingForASideWithoutPawns) {
    struct Row {
        const char* name;
        const char* fen;
        int side;
        int score;
        bool applied;
        int result;
    };
    const Row rows[] = {
        {"a knight cannot win", "4k3/4p3/8/8/8/8/8/3NK3 w - -", White, 300, true, -1},
        {"two knights", "4k3/4p3/8/8/8/8/8/2NNK3 w - -", White, 400, true, 50},
        {"rook and bishop against rook", "r3k3/4p3/8/8/8/8/8/R2BK3 w - -", White, 400, true, 100},
        {"queen against pawn is not scaled", "4k3/4p3/8/8/8/8/8/3QK3 w - -", White, 400, false, 400},
        {"black rook and bishop against rook", "r2bk3/8/8/8/8/8/4P3/R3K3 w - -", Black, -400, true, -100},
        {"a black bishop cannot win", "3bk3/8/8/8/8/8/4PP2/4K3 w - -", Black, -300, true, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Position p = fromFen(r.fen);
        int score = r.score;
        const bool applied = r.side == White ? scaleWhiteWithoutPawns(p, score) : scaleBlackWithoutPawns(p, score);
        EXPECT_EQ(applied, r.applied);
        EXPECT_EQ(score, r.result);
    }
}

// Bitbase files whose every bit is the same: the verdict is then known for any
// index, whatever the layout.
class Verdicts : public Endgame {
protected:
    static void writeUniform(const std::string& path, bool bit) {
        const int32_t totalBytes = 1 << 21, blockSize = 1 << 16, blockCount = 1;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const int32_t header[3] = {totalBytes, blockCount, blockSize};
        std::fwrite(header, sizeof header, 1, file);
        const std::vector<uint16_t> index(totalBytes / blockSize, 0);
        std::fwrite(index.data(), 2, index.size(), file);
        const std::vector<uint8_t> data(blockSize, bit ? 0xFF : 0x00);
        std::fwrite(data.data(), 1, data.size(), file);
        std::fclose(file);
    }
    void load(Bitbase& base, bool bit) {
        const std::string path = temporaryPath(bit ? "ones.qbb" : "zeros.qbb");
        writeUniform(path, bit);
        ASSERT_EQ(loadBitbase(base, path.c_str()), 1);
    }
};

TEST_F(Verdicts, PawnEndings) {
    load(KpkBitbase, true);
    EXPECT_EQ(evaluateFen("2k5/8/8/8/8/8/P7/4K3 w - -"), 0) << "drawn KPK";
    load(KpkBitbase, false);
    // 104 + 550 + 4, +100, +110, halved by the rook-pawn rule.
    EXPECT_EQ(evaluateFen("2k5/8/8/8/8/8/P7/4K3 w - -"), 434) << "won KPK";

    const char* kpkp = "4k3/4p3/8/8/8/8/4P3/4K3 w - -";
    load(KpkpBitbase, false);
    EXPECT_EQ(evaluateFen(kpkp), 0) << "neither side wins";
    load(KpkpBitbase, true);
    // 0 static + 550, +4 for the white king's rank.
    EXPECT_EQ(evaluateFen(kpkp), 554) << "White's probe wins";
}

TEST_F(Verdicts, PawnAgainstRookOrQueen) {
    const char* kpkr = "r3k3/8/8/8/4P3/8/8/4K3 w - -";
    load(KpkrBitbase, true);
    EXPECT_EQ(evaluateFen(kpkr), 0) << "the pawn holds the rook";
    load(KpkrBitbase, false);
    // Static -462, the rook side wins: -200 more.
    EXPECT_EQ(evaluateFen(kpkr), -662);

    const char* kpkq = "8/P7/2K5/8/8/7k/8/7q w - -";
    load(KpkqBitbase, false);
    const int won = evaluateFen(kpkq);
    EXPECT_LT(won, -400);
    load(KpkqBitbase, true);
    EXPECT_EQ(evaluateFen(kpkq), (won >> 5) + (won >> 6)) << "a drawn KPKQ keeps 3/64 of the score";
}

}  // namespace

namespace {

// The generated files of the build, when present: the verdict overrides the
// heuristics both ways.
TEST_F(Endgame, RealKpkVerdictsDecide) {
    const std::string path = std::string(QUILLON_BINARY_DIR) + "/KPK.qbb";
    if (!loadBitbase(KpkBitbase, path.c_str())) GTEST_SKIP() << "no KPK file in the build";
    // The defender keeps the opposition: a draw, although the heuristics see White a pawn up.
    EXPECT_EQ(evaluateFen("4k3/8/8/4P3/4K3/8/8/8 w - -"), 0);
    // King on the sixth in front of its pawn wins whoever moves.
    EXPECT_GT(evaluateFen("4k3/8/4K3/4P3/8/8/8/8 w - -"), 550);
    EXPECT_GT(evaluateFen("4k3/8/4K3/4P3/8/8/8/8 b - -"), 550);
}

}  // namespace
