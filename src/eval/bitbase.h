#pragma once
// Endgame bitbases: loading, probing and the index layouts shared by the
// probes and the generator.
#include <cstdint>

#include "board/position.h"

struct Bitbase {
    int32_t totalBytes;
    int32_t blockSize;
    int32_t blockCount;
    uint16_t* blockIndex;
    uint8_t* data;        // null when absent
};
extern Bitbase KpkBitbase, KpkpBitbase, KpkqBitbase, KppkpBitbase, KpkrBitbase, KppkBitbase;

void loadBitbases();
// 1 when the file was opened, read and found consistent; 0 leaves it absent.
int loadBitbase(Bitbase& bitbase, const char* fileName);
constexpr int NoVerdict = -1;
// 0/1, or NoVerdict when the base is absent or the index out of range.
int probeBitbase(const Bitbase& bitbase, int64_t index);

// Probes by ending, on a position with exactly that material. Each returns the
// stored bit (0/1) or NoVerdict; the meanings of the bits are those of the files.
constexpr int RookSideWins = -2;   // KPKR: the pawn cannot be advanced into the table
int probeKpk(const Position& position);
int probeKppk(const Position& position);
int probeKpkp(const Position& position, int probingSide);
int probeKppkp(const Position& position);   // NoVerdict also when the single pawn is not blocked
int probeKpkr(const Position& position);    // also RookSideWins
int probeKpkq(const Position& position);    // NoVerdict also outside the table's squares
