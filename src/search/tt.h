#pragma once
// Transposition table: two-slot buckets (slot 0 depth-preferred, slot 1
// always-replace), sized in powers of two, aged by an 8-bit search counter.
#include <cstdint>

#include "board/move.h"
#include "board/position.h"

constexpr int BoundExact = 0, BoundUpper = 1, BoundLower = 2;

struct TransEntry {
    uint32_t lock;
    int16_t score;
    uint16_t move;
    uint8_t age;
    uint8_t mateDistance;
    int8_t depth;
    uint8_t bound;
};
static_assert(sizeof(TransEntry) == 12, "two packed 12-byte slots per bucket");

struct TransBucket {
    TransEntry slot[2];
};

struct TransTableRecord {
    TransBucket* buckets;
    uint32_t mask;       // bucket count − 1
    uint8_t searchAge;   // SearchAge
};
extern TransTableRecord TransTable;

constexpr int MinTableExponent = 15;
constexpr int MaxTableExponent = 24;

// Megabyte setting → size exponent (table of sizes); 2 or less is ignored.
// Returns the exponent applied, or 0 when the setting changed nothing.
int hashExponentForMegabytes(int megabytes);
void setHashSize(int megabytes);
void allocateTable(int exponent);
void clearHash();
uint32_t tableBucketCount();

// The move kept for a position (slot 0, then slot 1, no depth or bound test),
// or else the second move of the root principal variation; NoMove if none.
Move lookupTableMove(const Position& position);
