// The six bitbase files as the build generates them: each has the hash the
// engine knows for it, and a file whose header and block table are sound but
// whose bits are not the generated ones is refused like any damaged file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "eval/bitbase.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "bitbase_test_support.h"
#include "eval_test_support.h"
#include "../temporary_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string generatedPath(const char* name) { return std::string(QUILLON_BINARY_DIR "/") + name; }

bool readFile(const std::string& path, Bytes& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

class BitbaseFilesTest : public EvalTest {
protected:
    SavedBitbases saved;
};

int evaluateFen(const char* fen) {
    clearPawnHash();
    return evaluatePosition(fromFen(fen), -30000, 30000);
}

TEST_F(BitbaseFilesTest, GeneratedFilesHaveTheHashesTheEngineKnows) {
    int present = 0;
    for (const BitbaseFile& file : BitbaseFiles) {
        Bytes bytes;
        if (!readFile(generatedPath(file.name), bytes)) continue;
        ++present;
        const uint64_t hash = contentHash(bytes.data(), bytes.size());
        EXPECT_EQ(hash, file.contentHash) << file.name << " now hashes to 0x" << std::hex << hash;
        EXPECT_EQ(loadBitbase(*file.bitbase, generatedPath(file.name).c_str(), file.maxTotalBytes, file.contentHash), 1)
            << file.name;
    }
    if (present == 0) GTEST_SKIP() << "bitbase files not generated in the build directory";
    EXPECT_EQ(present, BitbaseFileCount) << "some bitbase files are missing";
}

TEST_F(BitbaseFilesTest, SoundLayoutWithDamagedBitsIsRefused) {
    const BitbaseFile& kpk = BitbaseFiles[0];
    ASSERT_STREQ(kpk.name, "KPK.qbb");
    Bytes good;
    if (!readFile(generatedPath(kpk.name), good)) GTEST_SKIP() << "no KPK file in the build";
    // Header and block table as generated, every data byte 0xFF.
    const int32_t totalBytes = static_cast<int32_t>(good[0] | good[1] << 8 | good[2] << 16 | good[3] << 24);
    const int32_t blockSize = static_cast<int32_t>(good[8] | good[9] << 8 | good[10] << 16 | good[11] << 24);
    const size_t dataStart = 12 + 2 * static_cast<size_t>(totalBytes / blockSize);
    ASSERT_LT(dataStart, good.size());
    Bytes damaged = good;
    std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(dataStart), damaged.end(), 0xFF);
    const std::string damagedPath = writeTemporary("damaged.qbb", damaged);
    const std::string goodPath = writeTemporary("good.qbb", good);

    // White wins whoever moves; with its bits all set the file calls it a draw.
    const char* won = "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1";
    const int withoutFile = evaluateFen(won);
    ASSERT_EQ(loadBitbase(KpkBitbase, goodPath.c_str(), kpk.maxTotalBytes, kpk.contentHash), 1);
    const int withFile = evaluateFen(won);
    EXPECT_NE(withFile, withoutFile);

    // The layout checks alone let the damaged file through ...
    ASSERT_EQ(loadBitbase(KpkBitbase, damagedPath.c_str(), kpk.maxTotalBytes), 1);
    EXPECT_EQ(evaluateFen(won), 0);
    // ... its hash does not: the ending is scored as with no file.
    EXPECT_EQ(loadBitbase(KpkBitbase, damagedPath.c_str(), kpk.maxTotalBytes, kpk.contentHash), 0);
    EXPECT_EQ(KpkBitbase.data, nullptr);
    EXPECT_EQ(evaluateFen(won), withoutFile);
    std::remove(damagedPath.c_str());
    std::remove(goodPath.c_str());
}

}  // namespace
