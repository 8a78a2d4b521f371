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
// Only a regular file is opened, and one longer than any header claiming at
// most maxTotalBytes bytes of bits could describe is rejected unread.
constexpr int32_t MaxBitbaseBytes = 1 << 26;   // far above any of the six layouts
int loadBitbase(Bitbase& bitbase, const char* fileName, int32_t maxTotalBytes = MaxBitbaseBytes);
constexpr int NoVerdict = -1;
// 0/1, or NoVerdict when the base is absent or the index out of range.
int probeBitbase(const Bitbase& bitbase, int64_t index);

// Probes by ending, on a position with exactly that material. Each returns the
// stored bit (0/1) or NoVerdict; the meanings of the bits are those of the files.
// NoProbe: the table does not speak for this position at all, because its file
// is absent or because the side to move may take en passant (a right the
// layouts cannot hold); the ending is then scored by its heuristics alone.
constexpr int RookSideWins = -2;   // KPKR: the rook side to move, the pawn not yet on its fourth rank
constexpr int NoProbe = -3;
int probeKpk(const Position& position);
int probeKppk(const Position& position);
int probeKpkp(const Position& position, int probingSide);
int probeKppkp(const Position& position);   // NoVerdict also when the single pawn is not blocked
// KPKR: a pawn on its 2nd or 3rd rank with its side to move is first advanced
// to the table's rows; when that advance is not a legal move (blocked, or the
// pawn side is in check or would be) the answer comes from the pawn side's
// legal moves instead: 1 when one of them holds, 0 or RookSideWins otherwise.
int probeKpkr(const Position& position);    // also RookSideWins
int probeKpkq(const Position& position);    // NoVerdict also outside the table's squares
