#pragma once
// Pawn structure: everything that depends on the pawns alone is computed once
// per pawn configuration and cached by pawn key; the passed-pawn terms that
// also depend on pieces and kings are applied per evaluation.
#include <cstdint>

#include "board/position.h"

// Flags of a PawnHashEntry.
constexpr uint16_t BlackAllOnA = 0x0001;     // also when Black has no pawn
constexpr uint16_t BlackAllOnH = 0x0002;
constexpr uint16_t WhiteAllOnA = 0x0004;     // also when White has no pawn
constexpr uint16_t WhiteAllOnH = 0x0008;
constexpr uint16_t WhiteOutside2 = 0x0010;   // White's file span reaches 2+ files beyond Black's
constexpr uint16_t BlackOutside2 = 0x0020;
constexpr uint16_t WhiteOutside3 = 0x0040;   // 3+ files (WhiteOutside2 is then set too)
constexpr uint16_t BlackOutside3 = 0x0080;
constexpr uint16_t WhitePawnB2G2 = 0x0100;
constexpr uint16_t BlackPawnB7G7 = 0x0200;

constexpr int MaxRecordedPassers = 4;

// 32 bytes, and the table starts on a cache-line boundary, so that a probe
// touches one line (the entry itself needs no wider alignment: a copy on the
// stack would cost the evaluation a realigned frame). The key's low 16 bits are the entry's index in the table;
// only the high half is stored.
struct PawnHashEntry {
    uint16_t keyHigh;
    int16_t structureScore;   // isolated, backward, weak, doubled, islands, passed
    uint16_t flags;
    int16_t storm[4];         // 0 both kings e-h, 1 White a-d / Black e-h, 2 White e-h / Black a-d, 3 both a-d
    int16_t endgamePawns;
    uint8_t minFile;          // 1..8, lowest file with a pawn of either colour
    uint8_t maxFile;
    uint8_t whitePawnFiles;   // FileBit masks
    uint8_t blackPawnFiles;
    uint8_t blackWeakFiles;
    uint8_t whiteWeakFiles;
    uint8_t whitePassers[MaxRecordedPassers];   // squares, 0-terminated when fewer
    uint8_t blackPassers[MaxRecordedPassers];
    int16_t connectedPassers;
};
static_assert(sizeof(PawnHashEntry) == 32, "a pawn entry fills half a cache line");

constexpr int PawnHashEntries = 65536;
constexpr uint32_t PawnHashMask = PawnHashEntries - 1;
alignas(64) extern PawnHashEntry PawnHashTable[PawnHashEntries];
static_assert(PawnHashMask == 0xFFFF, "the index supplies the key's low 16 bits");

// Weight rows, indexed by the pawn's rank counted from its own side.
extern const int DoubledPawnPenalty[9];
extern const int PassedPawnBonus[9];
extern const int PassedPawnOpposedBonus[9];
extern const int ConnectedPasserBonus[9];
extern const int BlockadePenalty[9];
extern const int EscortedPasserBonus[9];
extern const int PasserKingDistanceBonus[10];

// Empties the cache (all fields zero).
void clearPawnHash();
// Whether evaluations on the calling thread read and fill the cache (default yes).
void usePawnCacheOnThisThread(bool use);
// The cached entry for this pawn key, or null on a miss (all 32 bits
// compared). A cleared entry matches pawn key 0 only.
const PawnHashEntry* probePawnHash(int32_t pawnKey);
// Asks for the entry's cache line ahead of a probe; changes nothing else.
inline void prefetchPawnEntry(int32_t pawnKey) { __builtin_prefetch(&PawnHashTable[uint32_t(pawnKey) & PawnHashMask]); }
// Computes the entry of the position's pawns, stores it and returns a copy.
PawnHashEntry evaluatePawnStructure(const Position& position);
// Blockaders and rooks behind passers while pieces are on the board.
void adjustPassersMiddlegame(const Position& position, const PawnHashEntry& entry, int& score);
// Passers against the kings, blockaders and rooks in the endgame.
void evaluatePassersEndgame(const Position& position, int& score, int whiteKing, int blackKing,
                            const PawnHashEntry& entry);
