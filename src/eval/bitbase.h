#pragma once
// Endgame bitbases: loading, probing and the index layouts shared by the
// probes and the generator.
#include <cstddef>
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

// The six files the engine loads, in loading order. Our generator writes each
// byte for byte the same on every build, so the engine knows a hash of every
// file's bytes: a file with other contents is damaged, however sound its
// header and block table look.
struct BitbaseFile {
    const char* name;
    Bitbase* bitbase;
    int32_t maxTotalBytes;   // the bits the file's layout holds, in bytes
    uint64_t contentHash;
};
constexpr int BitbaseFileCount = 6;
extern const BitbaseFile BitbaseFiles[BitbaseFileCount];
// 64-bit FNV-1a, continued from hash over length more bytes.
constexpr uint64_t ContentHashStart = 0xcbf29ce484222325ULL;
uint64_t contentHash(const uint8_t* bytes, size_t length, uint64_t hash = ContentHashStart);

void loadBitbases();
// 1 when the file was opened, read and found consistent; 0 leaves it absent.
// Only a regular file is opened, and one longer than any header claiming at
// most maxTotalBytes bytes of bits could describe is rejected unread. With an
// expected hash the file's bytes must also have it.
constexpr int32_t MaxBitbaseBytes = 1 << 26;   // far above any of the six layouts
constexpr uint64_t AnyContents = 0;            // no expected hash: any consistent file
int loadBitbase(Bitbase& bitbase, const char* fileName, int32_t maxTotalBytes = MaxBitbaseBytes,
                uint64_t expectedHash = AnyContents);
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
