/*
 * Produces the pseudo-random words that identify positions and combines them into keys. keyRandom
 * must fill the tables before any key is computed, as keys made before and after it do not match.
 * Keys are built either from the whole board or, in updateKeys, from the few squares a move
 * changed, and both ways must agree word for word.
 */
#include "board/keys.h"

#include <atomic>

#include "platform/clock.h"

uint32_t BlackPawnKeys[128];
uint32_t WhitePawnKeys[128];
uint32_t IndexKeys[128][16];
uint32_t LockKeys[128][16];

namespace {

// The opening-book file stores keys made from these tables, so the generator
// and its constants are part of the book format.
constexpr uint32_t KeySeed = 33731;
constexpr uint32_t Multiplier = 214013;
constexpr uint32_t Increment = 2531011;
constexpr int FirstKeyCell = 20;
constexpr int LastKeyCell = 100;

// Seeded at start-up and drawn by the search thread (book choice): one word, relaxed.
std::atomic<uint32_t> generatorState{KeySeed};

uint32_t keyOfBoard(const Position& position, const uint32_t (&keys)[128][16], uint32_t sideWord) {
    uint32_t key = 0;
    // Empty squares contribute a word too, which is why updateKeys exchanges the word for an
    // emptied square like that of a piece.
    for (int cell = FirstKeyCell; cell <= LastKeyCell; ++cell) key ^= keys[cell][position.board[cell]];
    if (position.sideToMove == Black) key ^= sideWord;
    return key;
}

}  // namespace

void seedRandom(uint32_t seed) { generatorState.store(seed, std::memory_order_relaxed); }

int drawRandom() {
    const uint32_t next = generatorState.load(std::memory_order_relaxed) * Multiplier + Increment;
    generatorState.store(next, std::memory_order_relaxed);
    return static_cast<int>((next >> 16) & 0x7fff);
}

uint32_t nextKeyWord() {
    // Separate statements fix the order of the draws; inside one expression the compiler could
    // choose it, and the tables would differ between builds.
    const uint32_t r1 = static_cast<uint32_t>(drawRandom());
    const uint32_t r2 = static_cast<uint32_t>(drawRandom());
    const uint32_t r3 = static_cast<uint32_t>(drawRandom());
    // The draws start at bits 0, 15 and 25; the last overlaps bits 25 to 29 and loses what passes
    // bit 31.
    return r1 ^ (r2 << 15) ^ (r3 << 25);
}

void keyRandom() {
    seedRandom(KeySeed);
    // The order of filling matters as much as the seed: one draw more, or two tables swapped,
    // changes the words that follow.
    for (int i = 0; i < 128; ++i) {
        BlackPawnKeys[i] = nextKeyWord();
        WhitePawnKeys[i] = nextKeyWord();
        for (int j = 0; j < 16; ++j) {
            IndexKeys[i][j] = nextKeyWord();
            LockKeys[i][j] = nextKeyWord();
        }
    }
    // Later random choices (book, root) should differ from run to run.
    seedRandom(static_cast<uint32_t>(processClockMs()));
}

uint32_t boardIndexKey(const Position& position) { return keyOfBoard(position, IndexKeys, sideIndexWord()); }

uint32_t boardLockKey(const Position& position) { return keyOfBoard(position, LockKeys, sideLockWord()); }

uint32_t fullIndexKey(const Position& position) {
    return boardIndexKey(position) ^ castlingWord(position) ^ epWord(position);
}

// A sum modulo 2^32, not an XOR, because makeMove keeps pawnKey current by adding and subtracting
// the same words.
int32_t computePawnKey(const Position& position) {
    uint32_t key = 0;
    for (int slot = FirstPawnSlot; slot <= LastPawnSlot; ++slot) {
        if (position.whitePieces[slot] != EmptySlot) key += WhitePawnKeys[position.whitePieces[slot]];
        if (position.blackPieces[slot] != EmptySlot) key += BlackPawnKeys[position.blackPieces[slot]];
    }
    return static_cast<int32_t>(key);
}

void updateKeys(Position& position, uint32_t changedSquares, uint32_t priorContents) {
    int entries = 2;
    // Two squares fill the low 16 bits, an en-passant victim adds a third byte and castling a
    // fourth. The move e2-e4 gives 86 << 8 | 66 = 22082, so two entries.
    if (changedSquares >= 0x10000) entries = 3;
    if (changedSquares >> 24) entries = 4;
    uint32_t indexKey = position.indexKey;
    uint32_t lockKey = position.lockKey;
    for (int entry = 0; entry < entries; ++entry) {
        const int cell = (changedSquares >> (8 * entry)) & 0xff;
        const int before = (priorContents >> (8 * entry)) & 0x0f;
        // The new contents come from the board itself, so this must run before another move alters
        // it.
        const int after = position.board[cell] & 0x0f;
        indexKey ^= IndexKeys[cell & 0x7f][after] ^ IndexKeys[cell & 0x7f][before];
        lockKey ^= LockKeys[cell & 0x7f][after] ^ LockKeys[cell & 0x7f][before];
    }
    position.indexKey = indexKey ^ sideIndexWord();
    position.lockKey = lockKey ^ sideLockWord();
}
