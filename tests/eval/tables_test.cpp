/*
 * Checks the lookup tables that buildEvalTables fills, without setting up a position. Named
 * entries pin down signs, mirroring and border values, while the loops compare whole index ranges
 * with rules computed independently from files, ranks and step sizes. The tables are built once
 * before the first test and are then read but not changed, so the tests do not depend on their
 * order.
 */
#include "eval/tables.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "board/position.h"

namespace {

class EvalTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildEvalTables(); }
};

// FileOf is 1 to 8 on the board and 0 on the border, so one lookup decides.
bool onBoard(int square) { return FileOf[square] != 0; }

// The arrays of these rows are local to the tests because actual is read when a row is
// initialised; at namespace scope that would happen before the tables are built.
struct TableCase {
    const char* name;
    int actual;
    int expected;
};

// Black entries take the square with the rank flipped and the file kept, usually negated: a black
// knight on a8 reads a1's -25 as 25. The isolated-pawn table keeps its sign. The c1 and f1 rows
// differ (-2 and -5), so a king table with its files reversed would fail.
TEST_F(EvalTables, BuiltEntriesOnCornersAndKingSquares) {
    const TableCase cases[] = {
        {"black knight a8 mirrors white a1, negated", PieceSquareTable[BlackKnight][A8], 25},
        {"white knight a1", PieceSquareTable[WhiteKnight][A1], -25},
        {"black king e8 mirrors white e1, negated", PieceSquareTable[BlackKing][E8], 14},
        {"white king e1", PieceSquareTable[WhiteKing][E1], -14},
        {"king table is lopsided: c1", PieceSquareTable[WhiteKing][C1], -2},
        {"king table is lopsided: f1", PieceSquareTable[WhiteKing][F1], -5},
        {"black bishop b7 mirrors white b2", PieceSquareTable[BlackBishop][B7], -6},
        {"black rook d2 mirrors white d7", PieceSquareTable[BlackRook][D2], -28},
        {"black queen c6 mirrors white c3", PieceSquareTable[BlackQueen][C6], -10},
        {"white queen off board", PieceSquareTable[WhiteQueen][21], 0},
        {"black isolated d2: mirrored, not negated", BlackPawnTable(IsolatedPawnKind, D2), 18},
        {"black endgame d2: mirrored and negated", BlackPawnTable(PawnEndgameKind, D2), -22},
        {"white storm[1] e6", WhitePawnTable(PawnStormKind0 + 1, E6), 27},
        {"black storm[1] e3 mirrors e6", BlackPawnTable(PawnStormKind0 + 1, E3), -27},
        {"black storm[2] a6 mirrors a3", BlackPawnTable(PawnStormKind0 + 2, A6), -3},
        {"black storm[0] h7 mirrors h2", BlackPawnTable(PawnStormKind0 + 0, H7), -15},
        {"white storm[3] a2", WhitePawnTable(PawnStormKind0 + 3, A2), 10},
        {"king centre a7", KingCentre[A7], 2},
        {"king centre h7 is not a7's mirror", KingCentre[H7], 0},
        {"king centre d4", KingCentre[D4], 43},
        {"piece value black bishop", PieceValue[BlackBishop], -332},
        {"piece value white knight", PieceValue[WhiteKnight], 315},
        {"piece value border", PieceValue[Border], 0},
    };
    for (const TableCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// Pawn placement is read through WhitePawnTable and BlackPawnTable instead, so both pawn rows must
// be 0 on all 128 indices, border included.
TEST_F(EvalTables, PawnRowsOfThePieceSquareTableAreEmpty) {
    for (int square = 0; square < 128; ++square) {
        EXPECT_EQ(PieceSquareTable[WhitePawn][square], 0) << square;
        EXPECT_EQ(PieceSquareTable[BlackPawn][square], 0) << square;
    }
}

TEST_F(EvalTables, GeometryOfSquares) {
    const TableCase cases[] = {
        {"file of a8", FileOf[A8], 1},       {"file of h1", FileOf[H1], 8},
        {"rank of a8", RankOf[A8], 8},       {"rank of e1", RankOf[E1], 1},
        {"file of border 30", FileOf[30], 0}, {"rank of border 100", RankOf[100], 0},
        {"a1 is dark", ColourOf[A1], DarkSquare}, {"h1 is light", ColourOf[H1], LightSquare},
        {"a8 is light", ColourOf[A8], LightSquare}, {"colour of border", ColourOf[31], 0},
        {"DiagA a1", DiagA[A1], 8},          {"DiagA h1", DiagA[H1], 1},
        {"DiagA a8", DiagA[A8], 15},         {"DiagB a1", DiagB[A1], 15},
        {"DiagB h8", DiagB[H8], 1},          {"FileBit 0", FileBit[0], 0},
        {"FileBit h", FileBit[8], 128},
    };
    for (const TableCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
    // A step of 9 goes one rank down and one file left, 11 one down and one right. DiagA must stay
    // equal along the first and DiagB along the second; the board tests skip steps that leave an
    // edge.
    for (int square = A8; square <= H1 - 11; ++square) {
        if (!onBoard(square)) continue;
        if (onBoard(square + 9)) {
            EXPECT_EQ(DiagA[square], DiagA[square + 9]) << square;
        }
        if (onBoard(square + 11)) {
            EXPECT_EQ(DiagB[square], DiagB[square + 11]) << square;
        }
    }
}

// The first index is the target and the second the start. Moving down a rank adds 10, so e8 to e1
// gives 10 and the reverse -10.
TEST_F(EvalTables, DirectionTableNamedPairs) {
    const TableCase cases[] = {
        {"e8 towards e1", DirectionTable[E1][E8], 10},
        {"e1 towards e8", DirectionTable[E8][E1], -10},
        {"a8 towards h1", DirectionTable[H1][A8], 11},
        {"h8 towards a1", DirectionTable[A1][H8], 9},
        {"b8 and e1 are not aligned", DirectionTable[E1][B8], 0},
        {"same square", DirectionTable[D4][D4], 0},
        {"a4 towards h4", DirectionTable[H4][A4], 1},
        {"off board", DirectionTable[H1][21], 0},
    };
    for (const TableCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// Every aligned pair must get a step that walks from y to x over board squares,
// every other pair 0.
TEST_F(EvalTables, DirectionTableWalksEveryLine) {
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 120; ++y) {
            const int step = DirectionTable[x][y];
            // Border squares all have file 0 and rank 0 and would look aligned with one another,
            // hence the two onBoard checks.
            const bool aligned = onBoard(x) && onBoard(y) && x != y &&
                (FileOf[x] == FileOf[y] || RankOf[x] == RankOf[y] ||
                 std::abs(FileOf[x] - FileOf[y]) == std::abs(RankOf[x] - RankOf[y]));
            // This must be an ASSERT: an aligned pair with step 0 would otherwise keep the walk
            // below from ever ending.
            ASSERT_EQ(step != 0, aligned) << x << " " << y;
            if (!aligned) continue;
            // From e8 to e1 a step of 10 arrives after seven moves; a step of -10 would leave the
            // board at once and end on a border square.
            int square = y;
            while (square != x && onBoard(square)) square += step;
            ASSERT_EQ(square, x) << "step " << step << " from " << y;
        }
}

TEST_F(EvalTables, StepTablesCoverExactlyTheKnightAndKingDifferences) {
    const int knight[] = {-21, -19, -12, -8, 8, 12, 19, 21};
    const int king[] = {-11, -10, -9, -1, 1, 9, 10, 11};
    // Taking the array by reference keeps its length, which the range-for needs. The result is
    // exactly 1 or 0, so table entries must be too.
    auto in = [](const int (&set)[8], int d) {
        for (int s : set)
            if (s == d) return 1;
        return 0;
    };
    // Differences between squares can be negative, so the tables are read with negative subscripts
    // as well. The knight and king sets share no value, and the combined table is their union.
    for (int d = -128; d < 128; ++d) {
        EXPECT_EQ(KnightStepAt[d], in(knight, d)) << d;
        EXPECT_EQ(KingStepAt[d], in(king, d)) << d;
        EXPECT_EQ(KingOrKnightStepAt[d], in(knight, d) | in(king, d)) << d;
    }
}

// The distance is the larger of the file and rank differences: b1 to h2 is 6 files and 1 rank,
// giving 6.
TEST_F(EvalTables, KingDistanceIsChebyshev) {
    const TableCase cases[] = {
        {"a1 h8", kingDistance(A1, H8), 7}, {"e4 e4", kingDistance(E4, E4), 0},
        {"e4 f6", kingDistance(E4, F6), 2}, {"b1 h2", kingDistance(B1, H2), 6},
    };
    for (const TableCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

}  // namespace
