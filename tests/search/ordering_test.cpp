/*
 * Checks the order in which the search meets its moves, and the tables that influence it.
 * ordinaryList runs generation, capture ordering, knight promotions and the merge of hash move and
 * killer on the global SearchPosition, so load must come first. The results are compared as text,
 * by front count and by total count; the merge is also run on artificial lists against a simple
 * model. The remaining tests cover evasions, killers and history, sorting by history, and the
 * lines kept in PvTable.
 */
#include "search_fixture.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Ordering = SearchTest;

// A negative to means up to the end of the list. The promotion letter depends on the piece
// standing on the from square, so SearchPosition must still be the position before the move.
std::string orderedTexts(const MoveList& list, int from = 0, int to = -1) {
    if (to < 0) to = orderedCount(list);
    std::string text;
    for (int i = from; i < to; ++i) {
        const Move move = orderedMove(list, i);
        appendWord(text, coordinates(move));
        const int promotion = movePromotion(move);
        if ((SearchPosition.board[moveFrom(move)] & 7) == PawnType && (RankOf[moveTo(move)] == 8 || RankOf[moveTo(move)] == 1))
            text += PieceLetters[promotion + BlackCodeOffset];
    }
    return text;
}

// The order of the calls matters: knight promotions are added before the merge, so that they are
// part of the quiet moves it rearranges. checkInfo is set to 0 here, not computed.
MoveList ordinaryList(Move hashMove, Move killer) {
    MoveList list{};
    list.checkInfo() = 0;
    generateMoves(SearchPosition.sideToMove, SearchPosition, list);
    orderCaptures(list, SearchPosition);
    addKnightPromotions(list, SearchPosition);
    mergeOrdered(hashMove, list, killer);
    return list;
}

TEST_F(Ordering, CapturesByVictimThenAttacker) {
    // Pawn, knight and queen can take the rook; the knight can take the knight.
    load("4k3/8/2r5/1n1P4/3N4/2Q5/8/4K3 w - -");
    const MoveList list = ordinaryList(NoMove, NoMove);
    // The three captures of the rook come first, cheapest attacker leading; the knight's capture
    // of a knight follows although its attacker is cheaper than the queen.
    EXPECT_EQ(orderedTexts(list, 0, frontCount(list)), "d5c6 d4c6 c3c6 d4b5");
}

TEST_F(Ordering, KnightPromotionsGoLast) {
    load("r6k/1P6/8/8/8/8/8/K7 w - -");
    const MoveList list = ordinaryList(NoMove, NoMove);
    EXPECT_EQ(frontCount(list), 2);
    EXPECT_EQ(orderedTexts(list, 0, 2), "b7a8q b7b8q");
    const int count = orderedCount(list);
    // Each promoting step yields two entries far apart: the queen promotion in the front part and
    // the knight promotion at the very end.
    EXPECT_EQ(orderedTexts(list, count - 2, count), "b7a8n b7b8n");
}

TEST_F(Ordering, HashMoveAndKiller) {
    load("4k3/8/8/3p4/4P3/8/8/R3K3 w - -");
    const Move rookUp = makeMoveCode(A1, A5, QueensideRookSlot, 0);
    const Move kingStep = makeMoveCode(E1, D2, KingSlot, 0);
    // Pawn moves carry 3 in the last field even without promoting; the other pieces' moves here
    // carry 0.
    const Move capture = makeMoveCode(E4, D5, 4, 3);
    const Move absent = makeMoveCode(H3, H4, KingsideRookSlot, 0);
    const std::string plain = orderedTexts(ordinaryList(NoMove, NoMove));
    struct Case {
        const char* name;
        Move hash, killer;
        const char* first;
        int front;
    } cases[] = {
        {"no hash, no killer", NoMove, NoMove, "e4d5", 1},
        {"quiet hash first", rookUp, NoMove, "a1a5 e4d5", 2},
        {"absent hash ignored", absent, NoMove, "e4d5", 1},
        {"killer after the captures", NoMove, kingStep, "e4d5 e1d2", 2},
        {"hash and killer", rookUp, kingStep, "a1a5 e4d5 e1d2", 3},
        {"capture as killer stays put", NoMove, capture, "e4d5", 1},
        {"hash equal to killer", rookUp, rookUp, "a1a5 e4d5", 2},
    };
    for (const Case& c : cases) {
        const MoveList list = ordinaryList(c.hash, c.killer);
        EXPECT_EQ(frontCount(list), c.front) << c.name;
        EXPECT_EQ(orderedTexts(list, 0, c.front), c.first) << c.name;
        // The rook has 10 moves, the king 5, the pawn one step and one capture: 17. A merge that
        // lost or doubled a move would change this total.
        EXPECT_EQ(orderedCount(list), 17) << c.name;
    }
    EXPECT_EQ(orderedTexts(ordinaryList(absent, NoMove)), plain);
}

// The merge rearranges the moves inside the list itself; a full capture part
// leaves it least room. Plain move words stand for moves here: the merge only
// compares them.
TEST(OrderingMerge, KeepsTheSequenceForEveryCaptureCount) {
    constexpr int Quiets = 40;
    // Bit 0x2000 is set in quiet words only, so the model below can tell the two kinds apart.
    auto captureWord = [](int k) { return Move(0x100 + k); };
    auto quietWord = [](int k) { return Move(0x2000 + k); };
    for (const int captures : {0, 1, 2, MaxCaptures - 2, MaxCaptures - 1, MaxCaptures}) {
        struct Case {
            Move hash, killer;
        } cases[] = {
            {NoMove, NoMove},
            {captureWord(1), NoMove},
            {captureWord(captures), quietWord(Quiets)},
            {quietWord(1), quietWord(2)},
            {quietWord(Quiets), quietWord(1)},
            {quietWord(7), quietWord(Quiets)},
            {NoMove, quietWord(20)},
            {quietWord(3), quietWord(3)},
        };
        for (const Case& c : cases) {
            MoveList list{};
            list.captureCount() = captures;
            list.quietCount() = Quiets;
            for (int k = 1; k <= captures; ++k) list.entry[CaptureBase + k] = captureWord(k);
            for (int k = 1; k <= Quiets; ++k) list.entry[QuietBase + k] = quietWord(k);
            // Marker values: the merge works inside the same list and must leave both fields as
            // they were.
            list.checkInfo() = 5;
            list.extensionCarry() = 6;

            std::vector<Move> expected, rest;
            bool hashFound = false;
            for (int k = 1; k <= captures; ++k)
                if (captureWord(k) == c.hash) hashFound = true;
                else rest.push_back(captureWord(k));
            // With no captures, captureWord(1) is not in the list. Such a hash move must be
            // ignored, and the quiet bit keeps the model from putting it first.
            const bool hashQuiet = !hashFound && (c.hash & 0x2000) != 0 && c.hash != NoMove;
            if (hashFound || hashQuiet) expected.push_back(c.hash);
            expected.insert(expected.end(), rest.begin(), rest.end());
            const bool killerFront = c.killer != NoMove && c.killer != c.hash;
            if (killerFront) expected.push_back(c.killer);
            // The front ends here, before the other quiet moves. With 2 captures, hash
            // quietWord(7) and killer quietWord(40) it holds 4 moves, and the 38 quiet moves left
            // bring the total to 42.
            const int front = int(expected.size());
            for (int k = 1; k <= Quiets; ++k)
                if (quietWord(k) != c.hash && quietWord(k) != c.killer) expected.push_back(quietWord(k));

            mergeOrdered(c.hash, list, c.killer);
            const std::string name = std::to_string(captures) + " captures, hash " + std::to_string(c.hash) +
                                     ", killer " + std::to_string(c.killer);
            ASSERT_EQ(orderedCount(list), captures + Quiets) << name;
            EXPECT_EQ(frontCount(list), front) << name;
            std::vector<Move> got;
            for (int i = 0; i < orderedCount(list); ++i) got.push_back(orderedMove(list, i));
            EXPECT_EQ(got, expected) << name;
            EXPECT_EQ(list.checkInfo(), 5) << name;
            EXPECT_EQ(list.extensionCarry(), 6) << name;
        }
    }
}

TEST_F(Ordering, EvasionsKeepAQuietHashMoveInPlace) {
    load("4k3/8/8/8/8/8/3r4/R3K3 w - -");
    MoveList list{};
    list.checkInfo() = D2;
    generateEvasions(White, SearchPosition, list);
    const Move quiet = list.quiet(1);
    const Move lastCapture = list.capture(list.captureCount());
    MoveList copy = list;
    orderEvasions(copy, quiet);
    // Indices start at 0, so captureCount() is the first place behind the captures: a quiet hash
    // move does not jump ahead of them, whereas a capture goes to index 0.
    EXPECT_EQ(orderedMove(copy, list.captureCount()), quiet);
    copy = list;
    orderEvasions(copy, lastCapture);
    EXPECT_EQ(orderedMove(copy, 0), lastCapture);
    EXPECT_EQ(frontCount(copy), list.captureCount());
    EXPECT_EQ(orderedCount(copy), list.captureCount() + list.quietCount());
}

TEST_F(Ordering, KillersAndHistory) {
    load("4k3/8/8/3p4/4P3/8/8/R3K3 w - -");
    const Move quiet = makeMoveCode(A1, A5, QueensideRookSlot, 0);
    const Move capture = makeMoveCode(E4, D5, 4, 3);
    struct Case {
        Move move;
        int depth;
        // From depth 3 the amounts fit depth squared plus one: 3 * 3 + 1 = 10 and 6 * 6 + 1 = 37.
        // Depth 2 adds nothing but still sets the killer.
        uint32_t added;
        Move killer;
    } cases[] = {
        {quiet, 2, 0, quiet},
        {quiet, 3, 10, quiet},
        {quiet, 6, 37, quiet},
        {capture, 6, 0, NoMove},
    };
    for (const Case& c : cases) {
        // Both tables are global and history adds up, so each case starts from zero.
        std::memset(History, 0, sizeof History);
        Killer[4] = NoMove;
        updateKillerHistory(c.move, c.depth, 4, White, SearchPosition);
        // The index is the low 14 bits, from and to; the table is chosen by side minus one, and
        // Black's must stay untouched.
        EXPECT_EQ(History[0][c.move & 0x3fff], c.added) << c.depth;
        EXPECT_EQ(History[1][c.move & 0x3fff], 0u);
        EXPECT_EQ(Killer[4], c.killer) << c.depth;
    }
}

TEST_F(Ordering, HistorySortsOnlyTheQuietMoves) {
    load("4k3/8/8/3p4/4P3/8/8/R3K3 w - -");
    MoveList list = ordinaryList(NoMove, NoMove);
    const int count = orderedCount(list);
    const Move last = orderedMove(list, count - 1);
    const Move second = orderedMove(list, count - 2);
    History[White - 1][last & 0x3fff] = 50;
    // Equal scores must keep their earlier order, so second still comes before last. Black's
    // higher 99 for another quiet move must not count when sorting for White.
    History[White - 1][second & 0x3fff] = 50;
    History[Black - 1][orderedMove(list, 1) & 0x3fff] = 99;
    sortByHistory(list, White);
    EXPECT_EQ(orderedTexts(list, 0, 3), "e4d5 " + coordinates(second) + " " + coordinates(last));
}

TEST_F(Ordering, PrincipalVariationWords) {
    load("4k3/8/8/3p4/4P3/8/8/R3K3 w - -");
    const Move capture = makeMoveCode(E4, D5, 4, 3);
    const Move quiet = makeMoveCode(A1, A8, QueensideRookSlot, 0);
    PvTable[6].length = 3;
    PvTable[6].moves[0] = 111;
    PvTable[6].moves[1] = 222;
    PvTable[6].moves[2] = PvMarkerQuiescence;
    updatePv(5, capture, 0, 0, SearchPosition);
    // The move itself plus the child's three words; the child's entry 1 therefore lands at index
    // 2.
    EXPECT_EQ(PvTable[5].length, 4);
    EXPECT_EQ(PvTable[5].moves[0], capture | PvCaptureFlag);
    EXPECT_EQ(PvTable[5].moves[2], 222);

    updatePv(5, quiet, PvDraw, E8, SearchPosition);
    // A draw ends the line: only the move and the marker are stored, and the child's three words
    // are not copied.
    EXPECT_EQ(PvTable[5].length, 2);
    EXPECT_EQ(PvTable[5].moves[0], quiet | PvCheckFlag);
    EXPECT_EQ(PvTable[5].moves[1], PvMarkerDraw);

    PvTable[6].length = 52;
    updatePv(5, quiet, 0, 0, SearchPosition);
    EXPECT_EQ(PvTable[5].length, 51) << "the child's line is cut at 50";
}

}  // namespace
