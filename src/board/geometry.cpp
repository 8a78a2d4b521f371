/*
 * Answers questions about squares by table lookup: where a cell lies, which line joins two cells,
 * and whether a king or knight step separates them. The constant tables map a cell number to its
 * file, rank, diagonals and colour, with 0 marking cells off the board. The direction table is
 * derived from files and ranks, and the step tables from fixed lists of cell differences. Those
 * computed tables hold only zeros until buildBoardGeometry has run, so lookups made earlier find
 * no lines and no steps.
 */
#include "board/geometry.h"

#include <cstdlib>
#include <cstring>

// Geometry, laid out as the 10-wide mailbox (two border rows above and below,
// two border columns on the left of every row, an 8-cell zero tail).
const int FileOf[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 1, 2, 3, 4, 5, 6, 7, 8,
    0, 0, 1, 2, 3, 4, 5, 6, 7, 8,
    0, 0, 1, 2, 3, 4, 5, 6, 7, 8,
    0, 0, 1, 2, 3, 4, 5, 6, 7, 8,
    0, 0, 1, 2, 3, 4, 5, 6, 7, 8,
    0, 0, 1, 2, 3, 4, 5, 6, 7, 8,
    0, 0, 1, 2, 3, 4, 5, 6, 7, 8,
    0, 0, 1, 2, 3, 4, 5, 6, 7, 8,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};

// Ranks fall as cell numbers rise: a8 is cell 22 and h1 is cell 99, so adding 10 moves one rank
// down the board.
const int RankOf[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 8, 8, 8, 8, 8, 8, 8, 8,
    0, 0, 7, 7, 7, 7, 7, 7, 7, 7,
    0, 0, 6, 6, 6, 6, 6, 6, 6, 6,
    0, 0, 5, 5, 5, 5, 5, 5, 5, 5,
    0, 0, 4, 4, 4, 4, 4, 4, 4, 4,
    0, 0, 3, 3, 3, 3, 3, 3, 3, 3,
    0, 0, 2, 2, 2, 2, 2, 2, 2, 2,
    0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};

// rank - file + 8: equal along steps of +-9.
const int DiagA[128] = {
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0, 15, 14, 13, 12, 11, 10,  9,  8,
     0,  0, 14, 13, 12, 11, 10,  9,  8,  7,
     0,  0, 13, 12, 11, 10,  9,  8,  7,  6,
     0,  0, 12, 11, 10,  9,  8,  7,  6,  5,
     0,  0, 11, 10,  9,  8,  7,  6,  5,  4,
     0,  0, 10,  9,  8,  7,  6,  5,  4,  3,
     0,  0,  9,  8,  7,  6,  5,  4,  3,  2,
     0,  0,  8,  7,  6,  5,  4,  3,  2,  1,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
};

// 17 - rank - file: equal along steps of +-11.
const int DiagB[128] = {
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  8,  7,  6,  5,  4,  3,  2,  1,
     0,  0,  9,  8,  7,  6,  5,  4,  3,  2,
     0,  0, 10,  9,  8,  7,  6,  5,  4,  3,
     0,  0, 11, 10,  9,  8,  7,  6,  5,  4,
     0,  0, 12, 11, 10,  9,  8,  7,  6,  5,
     0,  0, 13, 12, 11, 10,  9,  8,  7,  6,
     0,  0, 14, 13, 12, 11, 10,  9,  8,  7,
     0,  0, 15, 14, 13, 12, 11, 10,  9,  8,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
};

// a1 is dark.
const int ColourOf[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 2, 1, 2, 1, 2, 1, 2, 1,
    0, 0, 1, 2, 1, 2, 1, 2, 1, 2,
    0, 0, 2, 1, 2, 1, 2, 1, 2, 1,
    0, 0, 1, 2, 1, 2, 1, 2, 1, 2,
    0, 0, 2, 1, 2, 1, 2, 1, 2, 1,
    0, 0, 1, 2, 1, 2, 1, 2, 1, 2,
    0, 0, 2, 1, 2, 1, 2, 1, 2, 1,
    0, 0, 1, 2, 1, 2, 1, 2, 1, 2,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};

const int FileBit[9] = {0, 1, 2, 4, 8, 16, 32, 64, 128};

// Signed bytes are enough for steps from -11 to 11 and keep the table at 16 KB.
int8_t DirectionTable[128][128];

// Step flags, offset by 128 so that a negative square difference indexes them.
static int StepTables[3][256];
// Each pointer aims at the middle of its row, so KnightStepAt[-21] reads StepTables[0][107]. Two
// cells in 0..127 differ by at most 127 either way, which stays inside the row.
const int* const KnightStepAt = StepTables[0] + 128;
const int* const KingStepAt = StepTables[1] + 128;
const int* const KingOrKnightStepAt = StepTables[2] + 128;

namespace {

bool onBoard(int square) { return FileOf[square] != 0; }

// The unit step leading from y towards x, or 0 when they share no line.
int8_t unitStep(int x, int y) {
    // Border cells all have file 0 and rank 0, so without the board test any two of them would
    // pass as sharing a rank.
    if (x == y || !onBoard(x) || !onBoard(y)) return 0;
    int step = 0;
    // For two different squares at most one of these tests can hold. With x = e4 (66) and y = h1
    // (99), rank plus file is 9 for both, so the step is 11, and x < y makes it -11: three such
    // steps lead from 99 to 66.
    if (RankOf[x] == RankOf[y]) step = 1;
    else if (FileOf[x] == FileOf[y]) step = 10;
    else if (RankOf[x] + FileOf[x] == RankOf[y] + FileOf[y]) step = 11;
    else if (RankOf[x] - FileOf[x] == RankOf[y] - FileOf[y]) step = 9;
    return static_cast<int8_t>(x > y ? step : -step);
}

void buildDirectionTable() {
    for (int x = 0; x < 128; ++x)
        for (int y = 0; y < 128; ++y) DirectionTable[x][y] = unitStep(x, y);
}

// Two files and one rank give 8 and 12, one file and two ranks 19 and 21. Files span only seven
// columns in a ten-wide row, so between two board squares these differences cannot come from
// wrapping round an edge.
constexpr int KnightDifferences[8] = {-21, -19, -12, -8, 8, 12, 19, 21};
constexpr int KingDifferences[8] = {-11, -10, -9, -1, 1, 9, 10, 11};
constexpr int StepOffset = 128;

void buildStepTables() {
    // Clearing first lets the build be repeated with the same result.
    std::memset(StepTables, 0, sizeof StepTables);
    for (int d : KnightDifferences) {
        StepTables[0][StepOffset + d] = 1;
        // Row 2 is the union of the other two, so one lookup answers for both pieces.
        StepTables[2][StepOffset + d] = 1;
    }
    for (int d : KingDifferences) {
        StepTables[1][StepOffset + d] = 1;
        StepTables[2][StepOffset + d] = 1;
    }
}

}  // namespace

// A king covers a file and a rank in one diagonal step, so the larger difference decides: a1 to d8
// is 3 files and 7 ranks, hence 7. Both cells must be on the board, since border cells would count
// as file 0, rank 0.
int kingDistance(int a, int b) {
    const int files = std::abs(FileOf[a] - FileOf[b]);
    const int ranks = std::abs(RankOf[a] - RankOf[b]);
    return files > ranks ? files : ranks;
}

void buildBoardGeometry() {
    buildDirectionTable();
    buildStepTables();
}
