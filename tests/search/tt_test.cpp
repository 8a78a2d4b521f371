/*
 * Checks the transposition table from single slots up to whole positions. The first tests pass
 * hand-built slots straight to the score and move probes, trying bound, depth and mate handling
 * without keys. The next store into a local bucket to see which slot is taken and what it holds.
 * The last go through the shared table, finding the bucket by index key and the slot by lock; the
 * fixture clears that table around every test.
 */
#include "search_fixture.h"

namespace {

using TableProbe = SearchTest;

// The age stays 0 and the lock is a placeholder, so a test that finds the slot by key must set the
// lock afterwards. mateDistance counts plies from the storing node, not the root.
TransEntry entry(int score, int depth, int bound, int mateDistance = 0, Move move = 0x1234) {
    TransEntry slot{};
    slot.lock = 77;
    slot.score = static_cast<int16_t>(score);
    slot.move = static_cast<uint16_t>(move);
    slot.depth = static_cast<int8_t>(depth);
    slot.bound = static_cast<uint8_t>(bound);
    slot.mateDistance = static_cast<uint8_t>(mateDistance);
    return slot;
}

// The window's edges count: a lower bound of 100 cuts, 99 does not. A mate escapes the depth test
// but still needs a suitable bound. Its score is rebuilt from the distance: ply 3 + 4 gives 9999 -
// 7, whatever ply stored it.
TEST_F(TableProbe, ScoreProbeByBoundAndDepth) {
    struct Case {
        const char* name;
        TransEntry slot;
        int ply, depth, alpha, beta, expected;
    } cases[] = {
        {"exact, deep enough", entry(40, 5, BoundExact), 3, 5, -100, 100, 40},
        {"exact, too shallow", entry(40, 4, BoundExact), 3, 5, -100, 100, NoTableScore},
        {"lower bound at beta", entry(100, 5, BoundLower), 3, 5, -100, 100, 100},
        {"lower bound below beta", entry(99, 5, BoundLower), 3, 5, -100, 100, NoTableScore},
        {"upper bound at alpha", entry(-100, 5, BoundUpper), 3, 5, -100, 100, -100},
        {"upper bound above alpha", entry(-99, 5, BoundUpper), 3, 5, -100, 100, NoTableScore},
        {"root's children never", entry(40, 9, BoundExact), 1, 5, -100, 100, NoTableScore},
        // Stored at ply 5 as 9999 − 9: distance 4 from the storing node.
        {"mate re-expressed for ply 3", entry(9999 - 9, 5, BoundExact, 4), 3, 5, -100, 100, 9999 - 7},
        {"shallow mate still cuts at beta", entry(9990, 1, BoundLower, 4), 3, 5, -100, 100, 9999 - 7},
        {"shallow mate, wrong bound", entry(9990, 1, BoundUpper, 4), 3, 5, -100, 100, NoTableScore},
        {"shallow mated score cuts at alpha", entry(-9990, 1, BoundUpper, 4), 3, 5, -100, 100, -(9999 - 7)},
    };
    // Not const, because probeScore may rewrite the score in the slot.
    for (Case& c : cases)
        EXPECT_EQ(probeScore(c.slot, c.ply, c.depth, c.alpha, c.beta), c.expected) << c.name;
}

TEST_F(TableProbe, MateScoreIsRewrittenInTheSlot) {
    TransEntry slot = entry(9999 - 9, 1, BoundExact, 4);
    probeScore(slot, 3, 5, -100, 100);
    EXPECT_EQ(slot.score, 9999 - 7);
}

// Looser than the score probe: for a search at depth 5, depth 3 is enough and depth 2 is not,
// unless the score is a mate. A bound far from the window loses its move: with alpha at -100,
// White's upper bound of -20 passes and 0 fails; with beta at 181, Black's lower bound of 120
// passes and 100 fails.
TEST_F(TableProbe, MoveProbe) {
    struct Case {
        const char* name;
        TransEntry slot;
        int depth, alpha, beta, side, pvFound;
        Move expected;
    } cases[] = {
        {"too shallow", entry(0, 2, BoundExact), 5, -10, 10, White, 0, NoMove},
        {"shallow but a mate", entry(9990, 2, BoundLower, 4), 5, -10, 10, White, 0, 0x1234},
        {"exact", entry(0, 3, BoundExact), 5, -10, 10, White, 1, 0x1234},
        {"upper far above alpha, White", entry(0, 5, BoundUpper), 5, -100, -99, White, 0, NoMove},
        {"upper near alpha, null window", entry(-100, 5, BoundUpper), 5, -100, -99, Black, 0, 0x1234},
        {"upper, Black, far above alpha", entry(100, 5, BoundUpper), 5, -100, -99, Black, 0, NoMove},
        {"upper, White, just within the slack", entry(-20, 5, BoundUpper), 5, -100, -99, White, 0, 0x1234},
        {"lower, Black, beyond the slack", entry(100, 5, BoundLower), 5, 180, 181, Black, 0, NoMove},
        {"lower, Black, within", entry(120, 5, BoundLower), 5, 180, 181, Black, 0, 0x1234},
        {"lower, White, far", entry(0, 5, BoundLower), 5, 180, 181, White, 0, NoMove},
        {"lower, White, open window", entry(0, 5, BoundLower), 5, 0, 181, White, 0, 0x1234},
        {"lower, White, open window after a PV move", entry(0, 5, BoundLower), 5, 0, 181, White, 1, NoMove},
    };
    for (const Case& c : cases)
        EXPECT_EQ(probeMove(c.slot, c.depth, c.alpha, c.beta, c.side, c.pvFound), c.expected) << c.name;
}

// Slot 0 keeps the deepest result of the current search; slot 1 takes the
// rest; a new search may replace slot 0 with anything.
TEST_F(TableProbe, ReplacementBySearchAgeAndDepth) {
    TransBucket bucket{};
    TransTable.searchAge = 7;
    // The last two arguments are ply and depth, so depth 6 takes slot 0 and the following depth 4
    // goes to slot 1.
    storeEntry(bucket, 11, 50, 0x1001, -100, 100, 2, 6);
    storeEntry(bucket, 22, 60, 0x1002, -100, 100, 2, 4);
    EXPECT_EQ(bucket.slot[0].lock, 11u);
    EXPECT_EQ(bucket.slot[1].lock, 22u);
    storeEntry(bucket, 33, 70, 0x1003, -100, 100, 2, 6);
    EXPECT_EQ(bucket.slot[0].lock, 33u) << "as deep replaces";

    // At age 8 even depth 2 displaces the depth 6 entry of age 7. That entry is dropped, not moved
    // down: slot 1 still holds 22.
    advanceSearchAge();
    storeEntry(bucket, 44, 80, 0x1004, -100, 100, 2, 2);
    EXPECT_EQ(bucket.slot[0].lock, 44u);
    EXPECT_EQ(bucket.slot[0].age, 8);
    EXPECT_EQ(bucket.slot[1].lock, 22u);
}

// A score equal to alpha or beta is stored as a bound, not as exact. For the mates, 9999 - 9990 =
// 9 plies from the root, less the storing ply 5, leaves distance 4, while the score itself is
// stored unchanged.
TEST_F(TableProbe, StoredFields) {
    struct Case {
        const char* name;
        int score, alpha, beta, ply;
        int bound, mateDistance;
    } cases[] = {
        {"fail low", -100, -100, 100, 3, BoundUpper, 0},
        {"inside", 99, -100, 100, 3, BoundExact, 0},
        {"fail high", 100, -100, 100, 3, BoundLower, 0},
        {"mate for White", 9999 - 9, -100, 100, 5, BoundLower, 4},
        {"mate for Black", -(9999 - 9), -100, 100, 5, BoundUpper, 4},
        {"not yet a mate", 9900, -100, 100, 5, BoundLower, 0},
    };
    for (const Case& c : cases) {
        TransBucket bucket{};
        storeEntry(bucket, 5, c.score, 0x7fff3456, c.alpha, c.beta, c.ply, 3);
        EXPECT_EQ(bucket.slot[0].bound, c.bound) << c.name;
        EXPECT_EQ(bucket.slot[0].mateDistance, c.mateDistance) << c.name;
        EXPECT_EQ(bucket.slot[0].score, c.score) << c.name;
        EXPECT_EQ(bucket.slot[0].move, 0x3456) << c.name;
    }
}

TEST_F(TableProbe, ChildProbeUsesSlotZeroThenSlotOne) {
    Position position = load("4k3/8/8/8/8/8/8/4K2R w K -");
    const uint32_t key = fullIndexKeyFromRecord(position);
    TransBucket& bucket = bucketFor(key);
    TransTable.searchAge = 3;
    bucket.slot[0] = entry(0, 1, BoundExact, 0, 0x2222);   // too shallow for a score
    bucket.slot[0].lock = position.lockKey;
    bucket.slot[1] = entry(30, 6, BoundExact, 0, 0x3333);
    bucket.slot[1].lock = position.lockKey;
    Move hash = 0;
    EXPECT_EQ(probeChild(key, position.lockKey, 3, 3, -100, 100, White, 0, hash), 30);

    // Without slot 1 there is no score, but depth 1 is near enough to the wanted depth 3 for slot
    // 0 to supply its move.
    bucket.slot[1].lock = 0;
    EXPECT_EQ(probeChild(key, position.lockKey, 3, 3, -100, 100, White, 0, hash), NoTableScore);
    EXPECT_EQ(hash, 0x2222);

    bucket.slot[0].depth = 5;
    bucket.slot[0].age = 1;
    EXPECT_EQ(probeChild(key, position.lockKey, 3, 3, -100, 100, White, 0, hash), 0);
    EXPECT_EQ(bucket.slot[0].age, 3) << "a slot that gives a cut-off is current again";

    EXPECT_EQ(probeChild(key, position.lockKey ^ 1, 3, 3, -100, 100, White, 0, hash), NoTableScore);
    EXPECT_EQ(hash, NoMove);
}

TEST_F(TableProbe, NoStoresFromFiftyMovesOn) {
    Position position = load("4k3/8/8/8/8/8/8/4K2R w K -");
    // 150 - 50 = 100 half-moves, or fifty full moves, blocks the store; with irreversiblePly at 51
    // the count is 99 and it goes through.
    position.ply = 150;
    position.irreversiblePly = 50;
    storePosition(position, 10, NoMove, -100, 100, 2, 3);
    TransBucket& bucket = bucketFor(fullIndexKeyFromRecord(position));
    EXPECT_NE(bucket.slot[0].lock, position.lockKey);
    position.irreversiblePly = 51;
    storePosition(position, 10, NoMove, -100, 100, 2, 3);
    EXPECT_EQ(bucket.slot[0].lock, position.lockKey);
}

// The ponder move: the table's move for the position, else the reply in the
// principal variation, never an end marker.
TEST_F(TableProbe, LookupTableMove) {
    Position position = load("4k3/8/8/8/8/8/8/4K2R w K -");
    PvTable[1].length = 2;
    PvTable[1].moves[0] = makeMoveCode(H1, H2, KingsideRookSlot, 0);
    PvTable[1].moves[1] = makeMoveCode(E8, D8, KingSlot, 0) | PvCheckFlag;
    EXPECT_EQ(lookupTableMove(position), makeMoveCode(E8, D8, KingSlot, 0));

    PvTable[1].moves[1] = PvMarkerTable;
    EXPECT_EQ(lookupTableMove(position), NoMove);

    // Even a depth 1 upper bound will do, since just the move is wanted. Slot 1 first overrides
    // the variation, then slot 0 overrides slot 1.
    TransBucket& bucket = bucketFor(fullIndexKey(position));
    bucket.slot[1] = entry(0, 1, BoundUpper, 0, 0x0abc);
    bucket.slot[1].lock = boardLockKey(position);
    EXPECT_EQ(lookupTableMove(position), 0x0abc);
    bucket.slot[0] = entry(0, 1, BoundUpper, 0, 0x0def);
    bucket.slot[0].lock = boardLockKey(position);
    EXPECT_EQ(lookupTableMove(position), 0x0def);
    // The fixture does not reset PvTable, so the line is emptied here for later tests.
    PvTable[1].length = 0;
}

}  // namespace
