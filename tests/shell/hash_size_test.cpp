#include <gtest/gtest.h>

#include "search/tt.h"

// The size table by megabytes, with the 32-bit wrap of large settings.
TEST(HashSize, MegabytesGiveTheTabledExponent) {
    struct Case { int megabytes; int exponent; } cases[] = {
        {2, 0}, {1, 0}, {-5, 0}, {3, 18}, {5, 18}, {6, 19}, {23, 20}, {24, 21}, {47, 21},
        {48, 22}, {64, 22}, {96, 23}, {128, 23}, {191, 23}, {192, 24}, {196, 24}, {4095, 24},
        {4096, 0},   // 4096 * 1048577 wraps to 4096 bytes: ignored
        {4097, 0},   // wraps to just over 1 MB: ignored
        {4098, 17},  // wraps to 2 MB + 4 KB: the 1.5 MB table
    };
    for (const Case& c : cases)
        EXPECT_EQ(hashExponentForMegabytes(c.megabytes), c.exponent) << c.megabytes << " MB";
}

TEST(HashSize, BucketCountsFollowTheSetting) {
    setHashSize(24);
    EXPECT_EQ(tableBucketCount(), 1048576u);
    setHashSize(23);
    EXPECT_EQ(tableBucketCount(), 524288u);
    setHashSize(2);   // ignored
    EXPECT_EQ(tableBucketCount(), 524288u);
    setHashSize(196);
    EXPECT_EQ(tableBucketCount(), 8388608u);
    allocateTable(21);
    EXPECT_EQ(tableBucketCount(), 1048576u);
}
