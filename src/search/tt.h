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

// Probing and storing. Scores are White's view; ply is the ply of the node
// that probes or stores (the parent of the position), depth the depth the
// position is (to be) searched to.
constexpr int NoTableScore = -19999;   // a probe that gives no score
constexpr int MateScoreBound = 9900;   // above this a score counts as a mate score
constexpr int TableMoveSlack = 80, TableMoveMargin = 150;
constexpr int FiftyMoveLimit = 100;    // half-moves; no stores from there on

inline TransBucket& bucketFor(uint32_t fullIndexKey) { return TransTable.buckets[fullIndexKey & TransTable.mask]; }
// Asks for the bucket's cache line ahead of the probe; changes nothing else.
// A bucket may straddle two lines.
inline void prefetchBucket(uint32_t fullIndexKey) {
    const char* bucket = reinterpret_cast<const char*>(&bucketFor(fullIndexKey));
    __builtin_prefetch(bucket);
    __builtin_prefetch(bucket + sizeof(TransBucket) - 1);
}

// Cut-off score from one matching slot, or NoTableScore. Rewrites a mate
// score for the probing ply.
int probeScore(TransEntry& slot, int ply, int depth, int alpha, int beta);
// Hash move from one matching slot, or NoMove. side: to move in the position.
Move probeMove(const TransEntry& slot, int depth, int alpha, int beta, int side, int pvFound);
// Slot 0 then slot 1: a cut-off score (NoTableScore if none) and otherwise
// possibly a hash move in hashMove (NoMove if none).
int probeChild(uint32_t fullIndexKey, uint32_t lockKey, int ply, int depth, int alpha, int beta, int side,
               int pvFound, Move& hashMove);
void storeEntry(TransBucket& bucket, uint32_t lockKey, int score, Move move, int alpha, int beta, int ply,
                int depth);
// Stores position (keys as kept in the record) unless its fifty-move count
// has reached FiftyMoveLimit.
void storePosition(const Position& position, int score, Move move, int alpha, int beta, int ply, int depth);
// At the start of every search not answered from the book.
void advanceSearchAge();

// The move kept for a position (slot 0, then slot 1, no depth or bound test),
// or else the second move of the root principal variation; NoMove if none.
Move lookupTableMove(const Position& position);
