/*
 * Sizes, allocates and clears the transposition table. A megabyte setting becomes an exponent,
 * then a power-of-two bucket count whose mask selects buckets; the pawn hash is cleared along with
 * the table.
 */
#include "search/tt.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "eval/pawns.h"
#include "platform/table_memory.h"

TransTableRecord TransTable = {nullptr, 0, 0};

uint32_t tableBucketCount() { return TransTable.mask + 1; }

int hashExponentForMegabytes(int megabytes) {
    if (megabytes <= 2) return 0;
    constexpr uint32_t Megabyte = 1048576;
    // The product is formed in 32 bits on purpose: large settings wrap.
    uint32_t bytes = static_cast<uint32_t>(megabytes) * 1048577u;
    // Wrapped products can land here: a setting of 4096 leaves 4096 bytes, so setHashSize keeps
    // the current table.
    if (bytes < 1572864u) return 0;
    if (bytes < 3 * Megabyte) return 17;
    if (bytes < 6 * Megabyte) return 18;
    if (bytes < 12 * Megabyte) return 19;
    if (bytes < 24 * Megabyte) return 20;
    if (bytes < 48 * Megabyte) return 21;
    if (bytes < 96 * Megabyte) return 22;
    if (bytes < 192 * Megabyte) return 23;
    return 24;
}

void setHashSize(int megabytes) {
    int exponent = hashExponentForMegabytes(megabytes);
    if (exponent != 0) allocateTable(exponent);
}

static TransBucket* allocateBuckets(uint32_t count) {
    return static_cast<TransBucket*>(allocateTableMemory(std::size_t(count) * sizeof(TransBucket)));
}

void allocateTable(int exponent) {
    // The old table goes first, so both need not fit in memory together; nulling the pointer keeps
    // it from dangling if allocation throws.
    releaseTableMemory(TransTable.buckets);
    TransTable.buckets = nullptr;
    // The exponent counts slots, two per bucket: 19 gives 2^18 buckets of 24 bytes, 6 MB.
    uint32_t count = 1u << (exponent - 1);
    TransBucket* buckets = allocateBuckets(count);
    if (!buckets && exponent - 1 > MinTableExponent) {
        count = 1u << (MinTableExponent - 1);
        buckets = allocateBuckets(count);
    }
    // The search cannot run without a table: with no memory even for the
    // smallest one there is nothing sensible left to do.
    if (!buckets) throw std::bad_alloc();
    TransTable.buckets = buckets;
    TransTable.mask = count - 1;
    clearPawnHash();
}

void clearHash() {
    // Needs an allocated table; searchAge is left as it is.
    std::memset(TransTable.buckets, 0, sizeof(TransBucket) * tableBucketCount());
    clearPawnHash();
}
