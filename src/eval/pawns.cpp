// Pawn structure and passed pawns, with the pawn-key cache.
#include "eval/pawns.h"

#include <cstring>
#include <initializer_list>

#include "eval/eval_colour.h"
#include "eval/tables.h"

alignas(64) PawnHashEntry PawnHashTable[PawnHashEntries];

const int DoubledPawnPenalty[9] = {0, 0, 12, 26, 45, 65, 85, 105, 105};
const int PassedPawnBonus[9] = {0, 0, 16, 22, 34, 48, 75, 112, 0};
const int PassedPawnOpposedBonus[9] = {0, 0, 16, 22, 25, 34, 60, 85, 0};
const int ConnectedPasserBonus[9] = {0, 0, 0, 2, 5, 18, 32, 52, 0};
const int BlockadePenalty[9] = {0, 0, 0, 0, 8, 15, 20, 35, 0};
const int EscortedPasserBonus[9] = {0, 0, 0, 0, 0, 45, 75, 100, 0};
const int PasserKingDistanceBonus[10] = {0, 0, 2, 12, 20, 28, 36, 40, 44, 44};

namespace {

constexpr int IslandPenalty = 5;
constexpr int BackwardPawnPenalty = 10;
constexpr int WeakOnHalfOpenFilePenalty = 6;
constexpr int RookBehindPasserBonus = 21;
constexpr int NoPawnLowest = 20;     // lowest rank of an empty file: above every pawn
constexpr int NoPawnHighest = -20;   // highest rank of an empty file: below every pawn

// One side's pawns per file, ranks counted from that side's own back rank.
// Files 0 and 9 are sentinels that always read as empty.
struct SidePawns {
    int count[10];
    int lowest[10];
    int highest[10];
    int lowFile, highFile;
    int total;
};

template <int Side>
inline int ownPawnTable(int kind, int square) {
    if constexpr (Side == White) return WhitePawnTable(kind, square);
    else return BlackPawnTable(kind, square);
}

// Storm sums are indexed by the white king's wing first; a black pawn's own
// king is the black one, so the mixed-wing tables trade places for Black.
template <int Side>
constexpr int stormTableFor(int stormIndex) {
    if constexpr (Side == White) return stormIndex;
    else return stormIndex == 1 ? 2 : stormIndex == 2 ? 1 : stormIndex;
}

// Highest enemy pawn on the file, in this side's rank numbering.
inline int enemyHighest(const SidePawns& enemy, int file) { return 9 - enemy.lowest[file]; }

template <int Side>
void collectPawns(const Position& position, PawnHashEntry& entry, SidePawns& pawns, uint8_t& pawnFiles) {
    using C = Colour<Side>;
    for (int file = 0; file < 10; ++file) {
        pawns.count[file] = 0;
        pawns.lowest[file] = NoPawnLowest;
        pawns.highest[file] = NoPawnHighest;
    }
    // An empty side's span is set so that the outside-pawn tests treat it alike on both wings.
    if constexpr (Side == White) { pawns.lowFile = 8; pawns.highFile = 1; }
    else { pawns.lowFile = 9; pawns.highFile = 0; }
    pawns.total = 0;

    const uint8_t* pieces = C::pieces(position);
    for (int slot = FirstPawnSlot; slot <= LastPawnSlot; ++slot) {
        const int square = pieces[slot];
        if (position.board[square] != C::pawn) continue;
        for (int k = 0; k < 4; ++k)
            entry.storm[k] = int16_t(entry.storm[k] + ownPawnTable<Side>(PawnStormKind0 + stormTableFor<Side>(k), square));
        entry.endgamePawns = int16_t(entry.endgamePawns + ownPawnTable<Side>(PawnEndgameKind, square));
        const int file = FileOf[square], rank = relativeRankOf<Side>(square);
        if (file < pawns.lowFile) pawns.lowFile = file;
        if (file > pawns.highFile) pawns.highFile = file;
        pawnFiles |= uint8_t(FileBit[file]);
        ++pawns.count[file];
        ++pawns.total;
        if (rank < pawns.lowest[file]) pawns.lowest[file] = rank;
        if (rank > pawns.highest[file]) pawns.highest[file] = rank;
        const int home = relativeSquare<Side>(square);
        const bool onSecond = unsigned(home - B2) <= unsigned(G2 - B2);
        entry.flags |= onSecond ? (Side == White ? WhitePawnB2G2 : BlackPawnB7G7) : 0;
    }
}

template <int Side>
int doubledAndIslands(const SidePawns& pawns) {
    // The doubled penalty of an empty or single file is 0; an island starts
    // on each occupied file whose left neighbour is empty.
    int penalty = 0;
    for (int file = 1; file <= 8; ++file) {
        const int n = pawns.count[file];
        penalty += DoubledPawnPenalty[n];
        penalty += (n != 0) & (pawns.count[file - 1] == 0) ? IslandPenalty : 0;
    }
    return -scoreSign<Side> * penalty;
}

// Weak and passed pawns of one side; returns its share of the structure score.
template <int Side>
int scorePawns(const Position& position, PawnHashEntry& entry, const SidePawns& own, const SidePawns& enemy) {
    using C = Colour<Side>;
    constexpr int sign = scoreSign<Side>;
    constexpr int ahead = C::forward;
    constexpr int enemyPawn = Colour<C::enemy>::pawn;
    uint8_t& weakFiles = Side == White ? entry.whiteWeakFiles : entry.blackWeakFiles;
    uint8_t* passers = Side == White ? entry.whitePassers : entry.blackPassers;
    int recorded = 0;
    int score = 0;

    const uint8_t* pieces = C::pieces(position);
    for (int slot = FirstPawnSlot; slot <= LastPawnSlot; ++slot) {
        const int square = pieces[slot];
        if (position.board[square] != C::pawn) continue;
        const int file = FileOf[square], rank = relativeRankOf<Side>(square);

        // No friendly pawn on a neighbouring file stands level with it or behind it.
        if (rank < own.lowest[file - 1] && rank < own.lowest[file + 1]) {
            if (own.count[file - 1] == 0 && own.count[file + 1] == 0) {
                score -= sign * ownPawnTable<Side>(IsolatedPawnKind, square);
            } else if (isPawn(position.board[square + ahead]) ||
                       position.board[square + 2 * ahead - 1] == enemyPawn ||
                       position.board[square + 2 * ahead + 1] == enemyPawn) {
                score -= sign * BackwardPawnPenalty;
            }
            weakFiles |= uint8_t(FileBit[file]);
            if (enemy.count[file] == 0) score -= sign * WeakOnHalfOpenFilePenalty;
        }

        // Only the most advanced pawn of a file can be passed.
        if (rank >= enemyHighest(enemy, file - 1) && rank >= enemyHighest(enemy, file + 1) &&
            rank > enemyHighest(enemy, file) && rank == own.highest[file]) {
            if (enemy.count[file] == 0) {
                score += sign * PassedPawnBonus[rank];
            } else {
                // Black's passer with an enemy pawn behind it earns only half.
                if constexpr (Side == White) score += PassedPawnOpposedBonus[rank];
                else score -= PassedPawnOpposedBonus[rank] >> 1;
            }
            if (recorded < MaxRecordedPassers) passers[recorded++] = uint8_t(square);
            if (absoluteValue(own.highest[file - 1] - rank) <= 1 || absoluteValue(own.highest[file + 1] - rank) <= 1)
                entry.connectedPassers = int16_t(entry.connectedPassers + sign * ConnectedPasserBonus[rank]);
        }
    }
    return score;
}

void setOutsideFlags(PawnHashEntry& entry, const SidePawns& white, const SidePawns& black) {
    const int wLo = white.lowFile, wHi = white.highFile, bLo = black.lowFile, bHi = black.highFile;
    if (wLo < bLo - 2 || bHi + 2 < wHi) entry.flags |= WhiteOutside2 | WhiteOutside3;
    else if (wLo < bLo - 1 || bHi + 1 < wHi) entry.flags |= WhiteOutside2;
    if (bLo < wLo - 2 || wHi + 2 < bHi) entry.flags |= BlackOutside2 | BlackOutside3;
    else if (bLo < wLo - 1 || wHi + 1 < bHi) entry.flags |= BlackOutside2;
    entry.minFile = uint8_t(wLo < bLo ? wLo : bLo);
    entry.maxFile = uint8_t(wHi > bHi ? wHi : bHi);
}

// Blockader in front and own rooks behind one passer (the middlegame part).
template <int Side>
int passerBlockadeAndRooks(const Position& position, int square) {
    using C = Colour<Side>;
    constexpr int sign = scoreSign<Side>;
    int score = 0;
    if (isBlockader<C::enemy>(position.board[square + C::forward]))
        score -= sign * BlockadePenalty[relativeRankOf<Side>(square)];
    const uint8_t* pieces = C::pieces(position);
    for (int slot : {QueensideRookSlot, KingsideRookSlot})
        if (DirectionTable[square][pieces[slot]] == C::forward) score += sign * RookBehindPasserBonus;
    return score;
}

// A passer in the endgame: escort by its own king or the distance of the
// enemy king, the blockader, and own rooks behind or in front of it.
template <int Side>
int passerEndgame(const Position& position, int square, int ownKing, int enemyKing) {
    using C = Colour<Side>;
    constexpr int sign = scoreSign<Side>;
    const int rank = relativeRankOf<Side>(square);
    // The rank term is signed: an enemy king in front of the pawn counts by its file distance only.
    const int rankGap = rank - relativeRankOf<Side>(enemyKing);
    const int fileGap = fileDistance(enemyKing, square);
    const int d = fileGap > rankGap ? fileGap : rankGap;
    const bool escorted = rank >= 5 && relativeRankOf<Side>(ownKing) >= rank - 1 && fileDistance(square, ownKing) <= 1;
    int score = 0;
    if (escorted) {
        const int bonus = EscortedPasserBonus[rank];
        score += sign * (d < 2 ? bonus >> 1 : bonus);
    } else {
        score += sign * (PasserKingDistanceBonus[d] >> 1);
    }
    if (isBlockader<C::enemy>(position.board[square + C::forward])) score -= sign * BlockadePenalty[rank];
    const uint8_t* pieces = C::pieces(position);
    for (int slot : {QueensideRookSlot, KingsideRookSlot}) {
        const int direction = DirectionTable[square][pieces[slot]];
        if (direction == C::forward) score += sign * RookBehindPasserBonus;
        else if (direction == -C::forward) score -= sign * RookBehindPasserBonus;
    }
    return score;
}

}  // namespace

void clearPawnHash() { std::memset(PawnHashTable, 0, sizeof PawnHashTable); }

// The cache belongs to the search thread; the command thread evaluates without
// it, so that an "evaluate" during a search never races on an entry.
static thread_local bool pawnCacheInUse = true;

void usePawnCacheOnThisThread(bool use) { pawnCacheInUse = use; }

const PawnHashEntry* probePawnHash(int32_t pawnKey) {
    if (!pawnCacheInUse) return nullptr;
    const uint32_t key = uint32_t(pawnKey);
    const PawnHashEntry& entry = PawnHashTable[key & PawnHashMask];
    // A stored entry always has minFile 1..8; a cleared one (all zero) has 0
    // and stands for the full key 0, which only the entry at index 0 can match.
    const bool stored = entry.minFile != 0;
    return entry.keyHigh == (key >> 16) && (stored || key == 0) ? &entry : nullptr;
}

PawnHashEntry evaluatePawnStructure(const Position& position) {
    PawnHashEntry entry{};
    SidePawns white, black;
    collectPawns<White>(position, entry, white, entry.whitePawnFiles);
    collectPawns<Black>(position, entry, black, entry.blackPawnFiles);

    if (white.count[1] == white.total) entry.flags |= WhiteAllOnA;
    if (white.count[8] == white.total) entry.flags |= WhiteAllOnH;
    if (black.count[1] == black.total) entry.flags |= BlackAllOnA;
    if (black.count[8] == black.total) entry.flags |= BlackAllOnH;
    setOutsideFlags(entry, white, black);

    int score = doubledAndIslands<White>(white) + doubledAndIslands<Black>(black);
    score += scorePawns<White>(position, entry, white, black);
    score += scorePawns<Black>(position, entry, black, white);
    entry.structureScore = int16_t(score);

    const uint32_t key = uint32_t(position.pawnKey);
    entry.keyHigh = uint16_t(key >> 16);
    if (pawnCacheInUse) PawnHashTable[key & PawnHashMask] = entry;
    return entry;
}

void adjustPassersMiddlegame(const Position& position, const PawnHashEntry& entry, int& score) {
    for (int i = 0; i < MaxRecordedPassers && entry.blackPassers[i]; ++i)
        score += passerBlockadeAndRooks<Black>(position, entry.blackPassers[i]);
    for (int i = 0; i < MaxRecordedPassers && entry.whitePassers[i]; ++i)
        score += passerBlockadeAndRooks<White>(position, entry.whitePassers[i]);
}

void evaluatePassersEndgame(const Position& position, int& score, int whiteKing, int blackKing,
                            const PawnHashEntry& entry) {
    for (int i = 0; i < MaxRecordedPassers && entry.blackPassers[i]; ++i)
        score += passerEndgame<Black>(position, entry.blackPassers[i], blackKing, whiteKing);
    for (int i = 0; i < MaxRecordedPassers && entry.whitePassers[i]; ++i)
        score += passerEndgame<White>(position, entry.whitePassers[i], whiteKing, blackKing);
}
