/*
 * Reads and writes transposition entries for the search. probeChild matches locks, asks probeScore
 * for a cut-off and, failing that, probeMove for a move to try first; storePosition filters by the
 * fifty-move count and hands over to storeEntry. Both directions share the search age, which
 * steers replacement, and the mate distance, which lets a mate score be reused at another ply.
 */
#include <cstdlib>

#include "board/keys.h"
#include "search/search_state.h"
#include "search/tt.h"

namespace {

constexpr int MateValue = 9999;

bool isMateScore(int score) { return std::abs(score) > MateScoreBound; }

// With alpha 10 and beta 20, a score of 10 is an upper bound, 19 is exact and 20 is a lower bound.
int boundFor(int score, int alpha, int beta) {
    if (score <= alpha) return BoundUpper;
    if (score < beta) return BoundExact;
    return BoundLower;
}

}  // namespace

// The counter wraps from 255 to 0; ages are only compared for equality.
void advanceSearchAge() { TransTable.searchAge = static_cast<uint8_t>(TransTable.searchAge + 1); }

int probeScore(TransEntry& slot, int ply, int depth, int alpha, int beta) {
    if (ply < 2) return NoTableScore;   // the root's children: moves only, never a cut-off
    const bool deep = slot.depth >= depth;
    if (slot.mateDistance != 0) {
        // Mate scores are kept as distances from the storing node; re-express
        // them for the probing ply.
        int score = slot.score < 0 ? ply + slot.mateDistance - MateValue : MateValue - slot.mateDistance - ply;
        // Written back because probeMove reads slot.score afterwards. A score of 9990 stored at
        // ply 3 has distance 6, so a probe at ply 5 sees 9999 - 6 - 5 = 9988.
        slot.score = static_cast<int16_t>(score);
        // A mate can cut off even from a shallower search, provided its bound type supports the
        // side of the window it falls on.
        if (!deep) {
            if (score < 0 && score <= alpha && slot.bound != BoundLower) return score;
            if (score > 0 && score >= beta && slot.bound != BoundUpper) return score;
            return NoTableScore;
        }
    }
    if (!deep) return NoTableScore;
    const int score = slot.score;
    switch (slot.bound) {
    case BoundExact: return score;
    case BoundLower: return score >= beta ? score : NoTableScore;
    case BoundUpper: return score <= alpha ? score : NoTableScore;
    default: return NoTableScore;
    }
}

Move probeMove(const TransEntry& slot, int depth, int alpha, int beta, int side, int pvFound) {
    // A move may come from a search up to two plies shallower: a probe at depth 8 accepts depth 6
    // but not 5, unless the entry holds a mate distance.
    if (slot.depth < depth - 2 && slot.mateDistance == 0) return NoMove;
    const Move move = slot.move;
    const int score = slot.score;
    if (slot.bound == BoundExact) return move;
    if (slot.bound == BoundUpper && side == White && alpha < score - TableMoveSlack) return NoMove;
    if (slot.bound == BoundLower && side == Black && beta > score + TableMoveSlack) return NoMove;
    // An open window with no pvFound takes the move without the margin tests below.
    if (beta != alpha + 1 && !pvFound) return move;
    // For White to move with score 40, the move is kept at beta 180, since 190 reaches it, but not
    // at beta 200.
    if (slot.bound == BoundLower && (side == Black || score + TableMoveMargin >= beta)) return move;
    if (slot.bound == BoundUpper && (side == White || score - TableMoveMargin <= alpha)) return move;
    return NoMove;
}

int probeChild(uint32_t fullIndexKey, uint32_t lockKey, int ply, int depth, int alpha, int beta, int side,
               int pvFound, Move& hashMove) {
    hashMove = NoMove;
    TransBucket& bucket = bucketFor(fullIndexKey);
    TransEntry& first = bucket.slot[0];
    TransEntry& second = bucket.slot[1];
    if (first.lock == lockKey) {
        int score = probeScore(first, ply, depth, alpha, beta);
        if (score != NoTableScore) {
            // Refreshing the age makes this entry count as current, so shallower stores go to slot
            // 1 instead of replacing it.
            first.age = TransTable.searchAge;
            return score;
        }
        // Both slots can hold the same position. The second is then asked only for a score; the
        // move still comes from slot 0.
        if (second.lock == lockKey) {
            score = probeScore(second, ply, depth, alpha, beta);
            if (score != NoTableScore) return score;
        }
        hashMove = probeMove(first, depth, alpha, beta, side, pvFound);
        return NoTableScore;
    }
    if (second.lock == lockKey) {
        int score = probeScore(second, ply, depth, alpha, beta);
        if (score != NoTableScore) return score;
        hashMove = probeMove(second, depth, alpha, beta, side, pvFound);
    }
    return NoTableScore;
}

void storeEntry(TransBucket& bucket, uint32_t lockKey, int score, Move move, int alpha, int beta, int ply,
                int depth) {
    // Slot 0 keeps the deepest result of the current search; anything else
    // goes to slot 1.
    TransEntry& first = bucket.slot[0];
    // If slot 0 has depth 6 and the current age, a depth 5 result goes to slot 1, while depth 6 or
    // more overwrites slot 0. An entry of another age is replaced at any depth.
    TransEntry& slot = (depth < first.depth && first.age == TransTable.searchAge) ? bucket.slot[1] : first;
    slot.lock = lockKey;
    slot.score = static_cast<int16_t>(score);
    slot.move = static_cast<uint16_t>(move & MoveKeyMask);
    slot.age = TransTable.searchAge;
    slot.depth = static_cast<int8_t>(depth);
    slot.bound = static_cast<uint8_t>(boundFor(score, alpha, beta));
    // Subtracting ply makes the distance relative to this node, undoing the root-relative score; 0
    // marks an ordinary score for probeScore.
    slot.mateDistance = isMateScore(score) ? static_cast<uint8_t>(MateValue - std::abs(score) - ply) : 0;
}

void storePosition(const Position& position, int score, Move move, int alpha, int beta, int ply, int depth) {
    if (position.ply - position.irreversiblePly >= FiftyMoveLimit) return;
    storeEntry(bucketFor(fullIndexKeyFromRecord(position)), position.lockKey, score, move, alpha, beta, ply, depth);
}

Move lookupTableMove(const Position& position) {
    // Before a table is allocated, only the principal variation can supply a move.
    if (TransTable.buckets != nullptr) {
        const TransBucket& bucket = bucketFor(fullIndexKey(position));
        const uint32_t lock = boardLockKey(position);
        for (const TransEntry& slot : bucket.slot)
            if (slot.lock == lock) return slot.move;
    }
    // The expected reply of the principal variation, unless the line ends
    // there in a marker; the report flags are not part of the move.
    constexpr Move HighestMarker = 255;
    if (PvTable[1].length > 1 && PvTable[1].moves[1] > HighestMarker)
        return PvTable[1].moves[1] & ~(PvCaptureFlag | PvCheckFlag);
    return NoMove;
}
