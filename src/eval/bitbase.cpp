#include "eval/bitbase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "board/attacks.h"
#include "board/colour.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/bitbase_index.h"
#include "platform/data_file.h"

Bitbase KpkBitbase, KpkpBitbase, KpkqBitbase, KppkpBitbase, KpkrBitbase, KppkBitbase;

// A change to the generator or to an index layout changes these: the test of
// the generated files against them names the file and its new hash.
const BitbaseFile BitbaseFiles[BitbaseFileCount] = {
    {"KPK.qbb", &KpkBitbase, KpkPositions / 8, 0x5fdc15c11f1f94ffULL},
    {"KPKP.qbb", &KpkpBitbase, KppkPositions / 8, 0x901865ad19953231ULL},
    {"KPKQ.qbb", &KpkqBitbase, KpkqPositions / 8, 0xa90ea74104f05e1bULL},
    {"KPPKP.qbb", &KppkpBitbase, KppkPositions / 8, 0x629d41d4b6e0ced8ULL},
    {"KPKR.qbb", &KpkrBitbase, KpkrPositions / 8, 0x4e4e9ca6ca49ba99ULL},
    {"KPPK.qbb", &KppkBitbase, KppkPositions / 8, 0xbbf01436d316f621ULL},
};

namespace {

constexpr int HeaderBytes = 12;
constexpr int32_t MaxStoredBlocks = 65536;   // block numbers are 16-bit

int32_t readInt32(const uint8_t* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 |
                                static_cast<uint32_t>(bytes[3]) << 24);
}

bool isPowerOfTwo(int32_t value) { return value > 0 && (value & (value - 1)) == 0; }

// The header and the block index must describe exactly the bytes of the
// file, and every block number must name a stored block: a probe can then
// never read outside the data.
bool headerFits(int64_t length, int32_t totalBytes, int32_t blockCount, int32_t blockSize, int32_t maxTotalBytes) {
    if (totalBytes <= 0 || totalBytes > maxTotalBytes || !isPowerOfTwo(blockSize) ||
        totalBytes % blockSize != 0 || blockCount <= 0 || blockCount > MaxStoredBlocks ||
        blockCount > totalBytes / blockSize)
        return false;
    const int64_t entries = totalBytes / blockSize;
    return HeaderBytes + 2 * entries + static_cast<int64_t>(blockCount) * blockSize == length;
}

// The longest file any header within the limit can describe: a block index of
// one entry per byte and as many stored blocks as logical ones.
int64_t largestFile(int32_t maxTotalBytes) { return HeaderBytes + 3 * static_cast<int64_t>(maxTotalBytes); }

void clearBitbase(Bitbase& bitbase) {
    std::free(bitbase.blockIndex);
    std::free(bitbase.data);
    bitbase = Bitbase{};
}

}  // namespace

uint64_t contentHash(const uint8_t* bytes, size_t length, uint64_t hash) {
    constexpr uint64_t Prime = 0x100000001b3ULL;
    for (size_t k = 0; k < length; ++k) hash = (hash ^ bytes[k]) * Prime;
    return hash;
}

void loadBitbases() {
    for (const BitbaseFile& file : BitbaseFiles)
        loadBitbase(*file.bitbase, file.name, file.maxTotalBytes, file.contentHash);
}

int loadBitbase(Bitbase& bitbase, const char* fileName, int32_t maxTotalBytes, uint64_t expectedHash) {
    clearBitbase(bitbase);
    if (maxTotalBytes > MaxBitbaseBytes) maxTotalBytes = MaxBitbaseBytes;
    // Only a regular file of a size some valid header could describe is read;
    // the header must then account for every byte before more is read.
    int64_t length = -1;
    std::FILE* file = openDataFile(fileName, length);
    if (!file) return 0;
    if (length < HeaderBytes || length > largestFile(maxTotalBytes)) {
        std::fclose(file);
        return 0;
    }
    uint8_t header[HeaderBytes];
    uint16_t* blockIndex = nullptr;
    uint8_t* data = nullptr;
    bool good = std::fread(header, 1, HeaderBytes, file) == HeaderBytes;
    const int32_t totalBytes = readInt32(header), blockCount = readInt32(header + 4),
                  blockSize = readInt32(header + 8);
    good = good && headerFits(length, totalBytes, blockCount, blockSize, maxTotalBytes);
    const int32_t entries = good ? totalBytes / blockSize : 0;
    const size_t dataBytes = good ? static_cast<size_t>(blockCount) * static_cast<size_t>(blockSize) : 0;
    if (good) {
        blockIndex = static_cast<uint16_t*>(std::malloc(2 * static_cast<size_t>(entries)));
        data = static_cast<uint8_t*>(std::malloc(dataBytes));
        good = blockIndex && data;
    }
    if (good) {
        // The index is read raw into its own buffer, then decoded in place
        // from little-endian bytes, so that both builds read the same values.
        auto* raw = reinterpret_cast<uint8_t*>(blockIndex);
        good = std::fread(raw, 1, 2 * static_cast<size_t>(entries), file) == 2 * static_cast<size_t>(entries) &&
               std::fread(data, 1, dataBytes, file) == dataBytes && std::fgetc(file) == EOF;
        if (good && expectedHash != AnyContents) {
            uint64_t hash = contentHash(header, HeaderBytes);
            hash = contentHash(raw, 2 * static_cast<size_t>(entries), hash);
            good = contentHash(data, dataBytes, hash) == expectedHash;
        }
        for (int32_t k = 0; good && k < entries; ++k) {
            const uint16_t entry = static_cast<uint16_t>(raw[2 * k] | raw[2 * k + 1] << 8);
            blockIndex[k] = entry;
            good = entry < blockCount;
        }
    }
    std::fclose(file);
    if (!good) {
        std::free(blockIndex);
        std::free(data);
        return 0;
    }
    bitbase.totalBytes = totalBytes;
    bitbase.blockSize = blockSize;
    bitbase.blockCount = blockCount;
    bitbase.blockIndex = blockIndex;
    bitbase.data = data;
    return 1;
}

int probeBitbase(const Bitbase& bitbase, int64_t index) {
    if (!bitbase.data || index < 0 || index >= 8 * static_cast<int64_t>(bitbase.totalBytes)) return NoVerdict;
    // In range, the index fits 32 bits (totalBytes is capped), so both builds
    // divide alike and cheaply.
    const int32_t byteNumber = static_cast<int32_t>(index >> 3);
    const int32_t block = byteNumber / bitbase.blockSize;
    const uint8_t byte = bitbase.data[bitbase.blockIndex[block] * bitbase.blockSize +
                                      (byteNumber & (bitbase.blockSize - 1))];
    return (byte >> (index & 7)) & 1;
}

namespace {

// Squares of one ending seen from the probing side: its pawns move towards row 0.
template <int Side>
int frameSquare(int boardSquare) {
    const int square = bitbaseSquare(boardSquare);
    if constexpr (Side == White) return square;
    else return turnBoard(square);   // Black probes on the board turned through 180 degrees
}

// The square of the n-th pawn (n from 0) in slot order, or 0 when there is
// none. Promoted pieces may keep a pawn slot, so the board decides.
int pawnInSlotOrder(const Position& position, const uint8_t* pieces, int n) {
    for (int slot = FirstPawnSlot; slot <= LastPawnSlot; ++slot)
        if (pieces[slot] != EmptySlot && (position.board[pieces[slot]] & 7) == PawnType && n-- == 0)
            return pieces[slot];
    return 0;
}

// The square of the first piece of the given code in a list, or 0.
int pieceWithCode(const Position& position, const uint8_t* pieces, int code) {
    for (int slot = 0; slot < KingSlot; ++slot)
        if (pieces[slot] != EmptySlot && position.board[pieces[slot]] == code) return pieces[slot];
    return 0;
}

template <int Side>
int probingToMove(const Position& position) {
    return position.sideToMove == Side ? 1 : 0;
}

// The side to move has a pawn that may take en passant: the position differs
// from its table entry, which has no such right.
bool enPassantUsable(const Position& position) {
    const int ep = position.epSquare;
    // Only a board square is a right: beside NoEpSquare, the search marks the
    // positions after a null move by setting the top bit of the square.
    if (ep < A8 || ep > H1) return false;
    const bool white = position.sideToMove == White;
    const int pawn = white ? Colour<White>::pawn : Colour<Black>::pawn;
    const int behind = ep - (white ? Colour<White>::forward : Colour<Black>::forward);   // the capturers' rank
    return position.board[behind - 1] == pawn || position.board[behind + 1] == pawn;
}

// Whether a table may answer for the position at all.
bool probes(const Bitbase& bitbase, const Position& position) {
    return bitbase.data && !enPassantUsable(position);
}

template <int Side>
int probeKpkFor(const Position& position) {
    using Us = Colour<Side>;
    if (!probes(KpkBitbase, position)) return NoProbe;
    const int pawn = pawnInSlotOrder(position, Us::pieces(position), 0);
    if (!pawn) return NoVerdict;
    return probeBitbase(KpkBitbase, kpkIndex(frameSquare<Side>(Us::kingSquare(position)),
                                             frameSquare<Side>(Colour<Us::enemy>::kingSquare(position)),
                                             frameSquare<Side>(pawn), probingToMove<Side>(position)));
}

template <int Side>
int probeKppkFor(const Position& position) {
    using Us = Colour<Side>;
    if (!probes(KppkBitbase, position)) return NoProbe;
    const int mainPawn = pawnInSlotOrder(position, Us::pieces(position), 0);
    const int secondPawn = pawnInSlotOrder(position, Us::pieces(position), 1);
    if (!secondPawn) return NoVerdict;
    return probeBitbase(KppkBitbase,
                        kppkIndex(frameSquare<Side>(Us::kingSquare(position)),
                                  frameSquare<Side>(Colour<Us::enemy>::kingSquare(position)),
                                  frameSquare<Side>(mainPawn), frameSquare<Side>(secondPawn),
                                  probingToMove<Side>(position)));
}

template <int Side>
int probeKpkpFor(const Position& position) {
    using Us = Colour<Side>;
    using Them = Colour<Us::enemy>;
    if (!probes(KpkpBitbase, position)) return NoProbe;
    const int mainPawn = pawnInSlotOrder(position, Us::pieces(position), 0);
    const int enemyPawn = pawnInSlotOrder(position, Them::pieces(position), 0);
    if (!mainPawn || !enemyPawn) return NoVerdict;
    return probeBitbase(KpkpBitbase, kpkpIndex(frameSquare<Side>(Us::kingSquare(position)),
                                               frameSquare<Side>(Them::kingSquare(position)),
                                               frameSquare<Side>(mainPawn), frameSquare<Side>(enemyPawn),
                                               probingToMove<Side>(position)));
}

// Side is the side with two pawns; the enemy's single pawn must stand right
// behind one of them (that one is implied by the layout).
template <int Side>
int probeKppkpFor(const Position& position) {
    using Us = Colour<Side>;
    using Them = Colour<Us::enemy>;
    if (!probes(KppkpBitbase, position)) return NoProbe;
    const int enemyPawn = pawnInSlotOrder(position, Them::pieces(position), 0);
    const int first = pawnInSlotOrder(position, Us::pieces(position), 0);
    const int second = pawnInSlotOrder(position, Us::pieces(position), 1);
    if (!enemyPawn || !second) return NoVerdict;
    const int blocker = enemyPawn + Them::forward;
    int mainPawn = 0;
    if (first == blocker) mainPawn = second;
    else if (second == blocker) mainPawn = first;
    else return NoVerdict;
    return probeBitbase(KppkpBitbase, kppkpIndex(frameSquare<Side>(Us::kingSquare(position)),
                                                 frameSquare<Side>(Them::kingSquare(position)),
                                                 frameSquare<Side>(mainPawn), frameSquare<Side>(enemyPawn),
                                                 probingToMove<Side>(position)));
}

// Does the rook see the king along a rank or file once the pawn has gone from
// `from` to `to`?
bool rookSeesKing(const Position& position, int rook, int king, int from, int to) {
    for (int step : {-10, 10, -1, 1})
        for (int square = rook + step;; square += step) {
            if (square == king) return true;
            if (square == to || (square != from && position.board[square] != Empty)) break;
        }
    return false;
}

template <int Side>
int kpkrEntry(const Position& position, int pawn, int rook, int toMove) {
    using Us = Colour<Side>;
    using Them = Colour<Us::enemy>;
    return probeBitbase(KpkrBitbase, kpkrIndex(frameSquare<Side>(Us::kingSquare(position)),
                                               frameSquare<Side>(Them::kingSquare(position)),
                                               frameSquare<Side>(pawn), frameSquare<Side>(rook), toMove));
}

// KPKR with the pawn side to move and its pawn below the table's rows, where
// advancing the pawn is no legal move: the best of its legal moves. A move
// that takes the rook, or reaches a table entry of 1, holds; a move that
// leaves the pawn below the table's rows is taken as a rook win, the rule for
// the rook side to move there.
template <int Side>
int kpkrByLegalMoves(const Position& position) {
    using Them = Colour<Colour<Side>::enemy>;
    Move moves[256];
    const int count = generateLegalMoves(position, moves);
    if (count == 0) return inCheck(Side, position) ? 0 : 1;   // mated, or stalemate
    int result = 0;
    for (int k = 0; k < count; ++k) {
        Position next = position;
        uint32_t changedSquares = 0, priorContents = 0;
        makeMove(next, moves[k], changedSquares, priorContents, QueenType);
        const int rook = pieceWithCode(next, Them::pieces(next), Them::rook);
        if (!rook) return 1;
        const int pawn = pawnInSlotOrder(next, Colour<Side>::pieces(next), 0);
        if (!pawn) continue;
        if (bitbaseRow(frameSquare<Side>(pawn)) >= 5) {
            result = RookSideWins;
            continue;
        }
        const int verdict = kpkrEntry<Side>(next, pawn, rook, 0);
        if (verdict == 1) return 1;
        if (verdict == NoVerdict) return NoVerdict;
    }
    return result;
}

// KPKR: pawns still on their 2nd or 3rd rank are first advanced to the 4th
// with the pawn side to move; with the rook side to move there the rook side
// is taken to win.
template <int Side>
int probeKpkrFor(const Position& position) {
    using Us = Colour<Side>;
    using Them = Colour<Us::enemy>;
    if (!probes(KpkrBitbase, position)) return NoProbe;
    const int start = pawnInSlotOrder(position, Us::pieces(position), 0);
    int pawn = start;
    const int rook = pieceWithCode(position, Them::pieces(position), Them::rook);
    if (!pawn || !rook) return NoVerdict;
    int toMove = probingToMove<Side>(position);
    const int row = bitbaseRow(frameSquare<Side>(pawn));
    if (row >= 5) {
        if (!toMove) return RookSideWins;
        if (inCheck(Side, position) || position.board[pawn + Us::forward] != Empty)
            return kpkrByLegalMoves<Side>(position);
        pawn += Us::forward;
        if (row == 6) {
            if (position.board[pawn + Us::forward] != Empty) return kpkrByLegalMoves<Side>(position);
            pawn += Us::forward;
        }
        if (rookSeesKing(position, rook, Us::kingSquare(position), start, pawn))
            return kpkrByLegalMoves<Side>(position);
        toMove = 0;
    }
    return kpkrEntry<Side>(position, pawn, rook, toMove);
}

template <int Side>
int probeKpkqFor(const Position& position) {
    using Us = Colour<Side>;
    using Them = Colour<Us::enemy>;
    if (!probes(KpkqBitbase, position)) return NoProbe;
    const int pawn = pawnInSlotOrder(position, Us::pieces(position), 0);
    const int queen = pieceWithCode(position, Them::pieces(position), Them::queen);
    if (!pawn || !queen) return NoVerdict;
    return probeBitbase(KpkqBitbase, kpkqIndex(frameSquare<Side>(Us::kingSquare(position)),
                                               frameSquare<Side>(Them::kingSquare(position)),
                                               frameSquare<Side>(pawn), frameSquare<Side>(queen),
                                               probingToMove<Side>(position)));
}

// The side owning exactly `pawns` pawns while the other owns `enemyPawns`.
int sideWithPawns(const Position& position, int pawns, int enemyPawns) {
    if (position.whitePawnCount == pawns && position.blackPawnCount == enemyPawns) return White;
    if (position.blackPawnCount == pawns && position.whitePawnCount == enemyPawns) return Black;
    return 0;
}

}  // namespace

int probeKpk(const Position& position) {
    const int side = sideWithPawns(position, 1, 0);
    if (side == White) return probeKpkFor<White>(position);
    if (side == Black) return probeKpkFor<Black>(position);
    return NoVerdict;
}

int probeKppk(const Position& position) {
    const int side = sideWithPawns(position, 2, 0);
    if (side == White) return probeKppkFor<White>(position);
    if (side == Black) return probeKppkFor<Black>(position);
    return NoVerdict;
}

int probeKpkp(const Position& position, int probingSide) {
    return probingSide == White ? probeKpkpFor<White>(position) : probeKpkpFor<Black>(position);
}

int probeKppkp(const Position& position) {
    const int side = sideWithPawns(position, 2, 1);
    if (side == White) return probeKppkpFor<White>(position);
    if (side == Black) return probeKppkpFor<Black>(position);
    return NoVerdict;
}

int probeKpkr(const Position& position) {
    const int side = sideWithPawns(position, 1, 0);
    if (side == White) return probeKpkrFor<White>(position);
    if (side == Black) return probeKpkrFor<Black>(position);
    return NoVerdict;
}

int probeKpkq(const Position& position) {
    const int side = sideWithPawns(position, 1, 0);
    if (side == White) return probeKpkqFor<White>(position);
    if (side == Black) return probeKpkqFor<Black>(position);
    return NoVerdict;
}
