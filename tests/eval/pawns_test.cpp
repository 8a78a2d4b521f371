#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>

#include "eval/pawns.h"
#include "eval_test_support.h"

namespace {

class PawnStructure : public EvalTest {};

std::set<int> passersOf(const uint8_t* passers) {
    std::set<int> squares;
    for (int i = 0; i < MaxRecordedPassers && passers[i]; ++i) squares.insert(passers[i]);
    return squares;
}

std::set<int> squares(std::initializer_list<const char*> names) {
    std::set<int> out;
    for (const char* name : names) out.insert(squareNamed(name));
    return out;
}

struct StructureCase {
    const char* name;
    const char* fen;
    int structureScore;
    int connectedPassers;
    uint16_t flags;
    std::set<int> whitePassers, blackPassers;
};

TEST_F(PawnStructure, ScoresEachFeature) {
    const StructureCase cases[] = {
        // a2 b2 c2 one island (-5), three passers (3 x 16); h7 isolated (+4), weak on a
        // file without white pawns (+6), its own island (+5) and passer (-16).
        {"wing majority against a lone rook pawn", "4k3/7p/8/8/8/8/PPP5/4K3 w - -", 42, 0,
         WhiteOutside2 | WhiteOutside3 | BlackOutside2 | BlackOutside3 | BlackAllOnH | WhitePawnB2G2,
         squares({"a2", "b2", "c2"}), squares({"h7"})},
        // d2 and d4: both isolated (-13, -18) and weak on a half-open file (-6 each),
        // doubled (-12), one island (-5); only d4 is passed (+34).
        {"doubled isolated pawns", "4k3/8/8/8/3P4/8/3P4/4K3 w - -", -26, 0,
         WhiteOutside2 | WhiteOutside3 | BlackAllOnA | BlackAllOnH | WhitePawnB2G2, squares({"d4"}), {}},
        // e6 passed with e2 behind it: full opposed bonus 60; e2 passed with e6
        // behind it earns Black only half of 85. Both isolated (-18 / +18), islands cancel.
        {"opposed passers, Black's halved", "4k3/8/4P3/8/8/8/4p3/K7 w - -", 18, 0,
         0, squares({"e6"}), squares({"e2"})},
        // c2 is backward: d3 is ahead of it and b4 attacks c3 (-10, -6 half-open);
        // d3 passes (+22) connected to c2 (+2); b4 isolated (+9, +6), island (+5).
        {"backward pawn and connected passer", "4k3/8/8/8/1p6/3P4/2P5/4K3 w - -", 21, 2,
         WhitePawnB2G2 | WhiteOutside2, squares({"d3"}), {}},
    };
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Position position = fromFen(c.fen);
        const PawnHashEntry entry = evaluatePawnStructure(position);
        EXPECT_EQ(entry.structureScore, c.structureScore);
        EXPECT_EQ(entry.connectedPassers, c.connectedPassers);
        EXPECT_EQ(entry.flags, c.flags);
        EXPECT_EQ(passersOf(entry.whitePassers), c.whitePassers);
        EXPECT_EQ(passersOf(entry.blackPassers), c.blackPassers);
    }
}

TEST_F(PawnStructure, RecordsFileMasksAndSpan) {
    const PawnHashEntry entry = evaluatePawnStructure(fromFen("4k3/7p/8/8/8/8/PPP5/4K3 w - -"));
    EXPECT_EQ(entry.minFile, 1);
    EXPECT_EQ(entry.maxFile, 8);
    EXPECT_EQ(entry.whitePawnFiles, 0x07);
    EXPECT_EQ(entry.blackPawnFiles, 0x80);
    EXPECT_EQ(entry.blackWeakFiles, 0x80);
    EXPECT_EQ(entry.whiteWeakFiles, 0);
    // Storm and endgame placement: a2 b2 c2 read 4 + 5 + 5 in the endgame table,
    // h7 reads -4 (mirror of h2, negated).
    EXPECT_EQ(entry.endgamePawns, 4 + 5 + 5 - 4);
}

TEST_F(PawnStructure, StormSumsTradeMixedWingsForBlack) {
    // A lone h2 pawn reads storm table k at h2: 15, 0, 15, 0.
    const PawnHashEntry white = evaluatePawnStructure(fromFen("4k3/8/8/8/8/8/7P/4K3 w - -"));
    EXPECT_EQ(white.storm[0], 15);
    EXPECT_EQ(white.storm[1], 0);
    EXPECT_EQ(white.storm[2], 15);
    EXPECT_EQ(white.storm[3], 0);
    // A lone h7 pawn: entry 1 (white king a-d, black king e-h) holds Black's own-king-on-e-h
    // table, the mirror of table 2 at h2 (15); entry 2 holds table 1's mirror (0).
    const PawnHashEntry black = evaluatePawnStructure(fromFen("4k3/7p/8/8/8/8/8/4K3 w - -"));
    EXPECT_EQ(black.storm[0], -15);
    EXPECT_EQ(black.storm[1], -15);
    EXPECT_EQ(black.storm[2], 0);
    EXPECT_EQ(black.storm[3], 0);
}

TEST_F(PawnStructure, RecordsOnlyFourPassers) {
    // Five passers are all scored (4 x 16 + 22) but only four squares are kept.
    // Four islands (-20); a2, c2, e2 isolated (-4, -9, -13); a2 c2 e2 g2 weak on
    // files without black pawns (-24); h3 beside g2 is connected (+2).
    const PawnHashEntry entry = evaluatePawnStructure(fromFen("4k3/8/8/8/8/7P/P1P1P1P1/4K3 w - -"));
    EXPECT_EQ(passersOf(entry.whitePassers).size(), 4u);
    EXPECT_EQ(entry.structureScore, 4 * 16 + 22 - 20 - (4 + 9 + 13) - 24);
    EXPECT_EQ(entry.connectedPassers, 2);
}

TEST_F(PawnStructure, CacheMatchesAllKeyBits) {
    const Position position = fromFen("4k3/7p/8/8/8/8/PPP5/4K3 w - -");
    EXPECT_EQ(probePawnHash(position.pawnKey), nullptr);
    const PawnHashEntry stored = evaluatePawnStructure(position);
    const PawnHashEntry* found = probePawnHash(position.pawnKey);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->structureScore, stored.structureScore);
    // Same table slot, different upper bits: a miss.
    EXPECT_EQ(probePawnHash(position.pawnKey ^ 0x10000), nullptr);
    clearPawnHash();
    EXPECT_EQ(probePawnHash(position.pawnKey), nullptr);
}

TEST_F(PawnStructure, ClearedCacheMatchesOnlyKeyZero) {
    // The table keeps the high half of a key; a cleared slot must not pass for
    // the keys whose high half is zero, only for the key that is all zero.
    for (const int32_t key : {1, 0x1234, 0xFFFF, 0x10000, int32_t(0x80000000u)})
        EXPECT_EQ(probePawnHash(key), nullptr) << key;
    const PawnHashEntry* zero = probePawnHash(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->flags, 0);
    EXPECT_EQ(zero->structureScore, 0);
}

}  // namespace

namespace {

struct PasserCase {
    const char* name;
    const char* fen;
    int middlegame;   // adjustPassersMiddlegame from 0
    int endgame;      // evaluatePassersEndgame from 0
};

TEST_F(PawnStructure, PassersAgainstKingsBlockadersAndRooks) {
    const PasserCase cases[] = {
        // Knight on e6 blockades e5 (-15), the e1 rook behind it (+21). In the endgame
        // the black king on e8 is in front (d = file distance 0: +0).
        {"blockader and rook behind", "4k3/8/4n3/4P3/8/8/8/4RK2 w - -", 6, 6},
        // King d5 escorts e6 (+75, the black king a8 is 4 files away).
        {"escorted passer", "k7/8/4P3/3K4/8/8/8/8 w - -", 0, 75},
        {"escorted black passer", "8/8/8/8/3k4/4p3/8/K7 b - -", 0, -75},
        // Not escorted: half of PasserKingDistanceBonus[4].
        {"king far from the passer", "k7/8/4P3/8/8/8/8/K7 w - -", 0, 10},
        // A rook in front of its own passer costs 21 in the endgame only; a queen never blockades.
        {"rook in front of its passer", "3k4/4R3/4P3/8/8/8/8/K7 w - -", 0, -21},
        {"queen is no blockader", "k7/4q3/4P3/8/8/8/8/K7 w - -", 0, 10},
    };
    for (const PasserCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Position position = fromFen(c.fen);
        const PawnHashEntry entry = evaluatePawnStructure(position);
        int middlegame = 0, endgame = 0;
        adjustPassersMiddlegame(position, entry, middlegame);
        evaluatePassersEndgame(position, endgame, position.whitePieces[KingSlot], position.blackPieces[KingSlot], entry);
        EXPECT_EQ(middlegame, c.middlegame);
        EXPECT_EQ(endgame, c.endgame);
    }
}

}  // namespace
