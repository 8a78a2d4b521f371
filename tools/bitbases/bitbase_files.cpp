/*
 * Turns solved endgame tables into the bit arrays the engine probes, and packs those arrays for
 * storage. Each fill function walks through the placements of one ending with the probing side as
 * White, drops illegal set-ups, asks the solver for the value and stores one yes/no answer at the
 * index the engine's own layout gives. BitFill collects the answers and turns them into bytes. The
 * tables must be solved before fillBitbaseFiles runs. encodeBitbase works on any byte array: it
 * cuts it into equal blocks, stores each distinct block once and picks the block size with the
 * smallest result.
 */
#include "bitbase_files.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "eval/bitbase_index.h"
#include "retrograde.h"

using namespace retro;

namespace {

constexpr int8_t Unknown = -1;

// One file under construction: a bit per index, Unknown where no legal
// position maps (those take whatever keeps blocks alike).
struct BitFill {
    const char* name;
    std::vector<int8_t> bits;

    void set(int32_t index, bool value) {
        if (index < 0 || index >= static_cast<int32_t>(bits.size())) {
            std::fprintf(stderr, "bitbase_generator: %s index %d out of range\n", name, index);
            std::exit(1);
        }
        // Several set-ups may share an index as long as they agree. A disagreement means one bit
        // cannot answer for both, so the program stops instead of letting the later value win.
        if (bits[index] != Unknown && bits[index] != value) {
            std::fprintf(stderr, "bitbase_generator: %s index %d holds two values\n", name, index);
            std::exit(1);
        }
        bits[index] = value;
    }

    // An Unknown entry repeats the last known bit, and 0 before the first one, which makes long
    // equal runs. Entries Unknown, 1, Unknown, 0 become 0, 1, 1, 0 and, lowest bit first, the
    // value 6. The entry count must be a multiple of 8, as the byte count is rounded down.
    BitbaseFile finish() const {
        BitbaseFile file{name, std::vector<uint8_t>(bits.size() / 8)};
        int8_t last = 0;
        for (size_t i = 0; i < bits.size(); ++i) {
            if (bits[i] != Unknown) last = bits[i];
            if (last) file.bytes[i >> 3] |= static_cast<uint8_t>(1 << (i & 7));
        }
        return file;
    }
};

// The probing side plays White here: its pawns move towards row 0.
int mover(int probingToMove) { return probingToMove ? WhiteMen : BlackMen; }

// valueOf speaks for the side to move, so with Black to move White's win appears as a Loss.
bool probingSideWins(const Setup& s) {
    const Value v = valueOf(s);
    return s.sideToMove == WhiteMen ? v == Win : v == Loss;
}

// Not the opposite of probingSideWins: for a draw both are false, so the fill functions differ in
// where they put draws.
bool probingSideLoses(const Setup& s) {
    const Value v = valueOf(s);
    return s.sideToMove == WhiteMen ? v == Loss : v == Win;
}

Man white(int type, int square) { return {WhiteMen, static_cast<uint8_t>(type), static_cast<uint8_t>(square)}; }
Man black(int type, int square) { return {BlackMen, static_cast<uint8_t>(type), static_cast<uint8_t>(square)}; }

// Calls f(probingToMove, king, enemyKing) for every pair of king squares.
template <typename F>
void forKings(F&& f) {
    // Equal and neighbouring king squares come through as well; the callers leave them to
    // legalSetup.
    for (int toMove = 0; toMove < 2; ++toMove)
        for (int king = 0; king < 64; ++king)
            for (int enemyKing = 0; enemyKing < 64; ++enemyKing) f(toMove, king, enemyKing);
}

BitbaseFile fillKpk() {
    BitFill fill{"KPK.qbb", std::vector<int8_t>(KpkPositions, Unknown)};
    forKings([&](int toMove, int king, int enemyKing) {
        for (int pawn = 8; pawn < 56; ++pawn) {
            const Setup s = makeSetup(mover(toMove), king, enemyKing, {white(Pawn, pawn)});
            // A set bit means the pawn's side does not win. Illegal set-ups are left Unknown for
            // finish to fill.
            if (legalSetup(s)) fill.set(kpkIndex(king, enemyKing, pawn, toMove), !probingSideWins(s));
        }
    });
    return fill.finish();
}

BitbaseFile fillKppk() {
    BitFill fill{"KPPK.qbb", std::vector<int8_t>(KppkPositions, Unknown)};
    forKings([&](int toMove, int king, int enemyKing) {
        // Visits each pair of pawns in both orders, so either one serves as the main pawn.
        for (int mainPawn = 8; mainPawn < 56; ++mainPawn)
            for (int second = 8; second < 56; ++second) {
                const Setup s =
                    makeSetup(mover(toMove), king, enemyKing, {white(Pawn, mainPawn), white(Pawn, second)});
                if (legalSetup(s))
                    fill.set(kppkIndex(king, enemyKing, mainPawn, second, toMove), !probingSideWins(s));
            }
    });
    return fill.finish();
}

BitbaseFile fillKpkp() {
    BitFill fill{"KPKP.qbb", std::vector<int8_t>(KppkPositions, Unknown)};
    forKings([&](int toMove, int king, int enemyKing) {
        for (int mainPawn = 8; mainPawn < 56; ++mainPawn)
            for (int enemyPawn = 8; enemyPawn < 56; ++enemyPawn) {
                const Setup s =
                    makeSetup(mover(toMove), king, enemyKing, {white(Pawn, mainPawn), black(Pawn, enemyPawn)});
                if (legalSetup(s))
                    fill.set(kpkpIndex(king, enemyKing, mainPawn, enemyPawn, toMove), probingSideWins(s));
            }
    });
    return fill.finish();
}

BitbaseFile fillKppkp() {
    BitFill fill{"KPPKP.qbb", std::vector<int8_t>(KppkPositions, Unknown)};
    forKings([&](int toMove, int king, int enemyKing) {
        // The second white pawn is not free: it stands directly behind the enemy pawn's square on
        // White's side, so the two block each other. With the enemy pawn on e5 (28) it is on e4
        // (36). The bound on enemyPawn keeps it off White's first rank.
        for (int mainPawn = 8; mainPawn < 56; ++mainPawn)
            for (int enemyPawn = 8; enemyPawn + 8 < 56; ++enemyPawn) {
                const Setup s = makeSetup(mover(toMove), king, enemyKing,
                                          {white(Pawn, mainPawn), white(Pawn, enemyPawn + 8), black(Pawn, enemyPawn)});
                if (legalSetup(s))
                    fill.set(kppkpIndex(king, enemyKing, mainPawn, enemyPawn, toMove), !probingSideWins(s));
            }
    });
    return fill.finish();
}

BitbaseFile fillKpkr() {
    BitFill fill{"KPKR.qbb", std::vector<int8_t>(KpkrPositions, Unknown)};
    forKings([&](int toMove, int king, int enemyKing) {
        // Covers pawns on the fourth to seventh ranks. A set bit means the pawn's side does not
        // lose, so draws and wins share the value 1.
        for (int pawn = 8; pawn < 40; ++pawn)
            for (int rook = 0; rook < 64; ++rook) {
                const Setup s = makeSetup(mover(toMove), king, enemyKing, {white(Pawn, pawn), black(Rook, rook)});
                if (legalSetup(s)) fill.set(kpkrIndex(king, enemyKing, pawn, rook, toMove), !probingSideLoses(s));
            }
    });
    return fill.finish();
}

BitbaseFile fillKpkq() {
    BitFill fill{"KPKQ.qbb", std::vector<int8_t>(KpkqPositions, Unknown)};
    forKings([&](int toMove, int king, int enemyKing) {
        // Only pawns on the sixth and seventh ranks are covered.
        for (int pawn = 8; pawn < 24; ++pawn)
            for (int queen = 0; queen < 64; ++queen) {
                const int32_t index = kpkqIndex(king, enemyKing, pawn, queen, toMove);
                // The layout has no place for some placements; they must be skipped before set,
                // which takes its index for a real one.
                if (index == NoBitbaseIndex) continue;
                const Setup s = makeSetup(mover(toMove), king, enemyKing, {white(Pawn, pawn), black(Queen, queen)});
                if (legalSetup(s)) fill.set(index, !probingSideLoses(s));
            }
    });
    return fill.finish();
}

}  // namespace

std::vector<BitbaseFile> fillBitbaseFiles() {
    return {fillKpk(), fillKpkp(), fillKpkq(), fillKppkp(), fillKpkr(), fillKppk()};
}

namespace {

void putInt32(std::vector<uint8_t>& out, int32_t value) {
    // Writes the lowest byte first, whatever the byte order of the machine.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
}

// As many blocks as a 16-bit number can tell apart, 0 to 65535.
constexpr size_t MaxStoredBlocks = 65536;

// Stored block number of each logical block, distinct blocks in order of
// first appearance; empty when more than MaxStoredBlocks are distinct.
std::vector<uint16_t> blockNumbers(const std::vector<uint8_t>& bytes, size_t blockSize, size_t& distinct) {
    // The keys are views into bytes, so no block is copied, and bytes must stay unchanged while
    // the map lives.
    std::unordered_map<std::string_view, uint16_t> seen;
    std::vector<uint16_t> numbers;
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (size_t start = 0; start < bytes.size(); start += blockSize) {
        // The size is read before the insertion, so a new block gets the next free number. For
        // block 65537 the cast would wrap to 0, but the function returns before that number is
        // used.
        auto [it, fresh] = seen.try_emplace(all.substr(start, blockSize), static_cast<uint16_t>(seen.size()));
        if (fresh && seen.size() > MaxStoredBlocks) return {};
        numbers.push_back(it->second);
    }
    distinct = seen.size();
    return numbers;
}

}  // namespace

std::vector<uint8_t> encodeBitbase(const std::vector<uint8_t>& bytes) {
    size_t bestSize = 0, bestBlock = 0;
    // Tries 1, 2, 4 and so on while the size divides evenly: 24 bytes allow 1, 2, 4 and 8. Block
    // size 1 has at most 256 distinct blocks, so non-empty input always has a usable size.
    for (size_t blockSize = 1; blockSize <= bytes.size() && bytes.size() % blockSize == 0; blockSize *= 2) {
        size_t distinct = 0;
        if (blockNumbers(bytes, blockSize, distinct).empty()) continue;
        // Three 4-byte header fields, two bytes per logical block, then the distinct blocks. For
        // 8192 bytes in blocks of 64 with 10 distinct, that is 12 + 256 + 640 = 908. On a tie the
        // smaller block size stays.
        const size_t size = 12 + 2 * (bytes.size() / blockSize) + distinct * blockSize;
        if (bestBlock == 0 || size < bestSize) bestSize = size, bestBlock = blockSize;
    }
    size_t distinct = 0;
    const std::vector<uint16_t> numbers = blockNumbers(bytes, bestBlock, distinct);
    std::vector<uint8_t> out;
    putInt32(out, static_cast<int32_t>(bytes.size()));
    putInt32(out, static_cast<int32_t>(distinct));
    putInt32(out, static_cast<int32_t>(bestBlock));
    for (uint16_t number : numbers) out.push_back(static_cast<uint8_t>(number)), out.push_back(static_cast<uint8_t>(number >> 8));
    std::vector<bool> written(distinct, false);
    // Numbers were given in order of first appearance, so writing each block when it is first met
    // puts block n at place n, where its number points.
    for (size_t k = 0; k < numbers.size(); ++k)
        if (!written[numbers[k]]) {
            written[numbers[k]] = true;
            out.insert(out.end(), bytes.begin() + k * bestBlock, bytes.begin() + (k + 1) * bestBlock);
        }
    return out;
}
