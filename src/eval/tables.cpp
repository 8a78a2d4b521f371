#include "eval/tables.h"

#include <cstdlib>
#include <cstring>

#include "board/position.h"

// Material by piece code; black codes carry the negated value so that a sum
// over the board is a score from White's point of view.
const int PieceValue[16] = {
    0, 0, 100, 332, 315, 510, 960, 4000,
    0, 0, -100, -332, -315, -510, -960, -4000,
};

int PieceSquareTable[16][128];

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

int8_t DirectionTable[128][128];

// Step flags, offset by 128 so that a negative square difference indexes them.
static int StepTables[3][256];
const int* const KnightStepAt = StepTables[0] + 128;
const int* const KingStepAt = StepTables[1] + 128;
const int* const KingOrKnightStepAt = StepTables[2] + 128;

int16_t WhitePawnTables[PawnTableKinds][128];
int16_t BlackPawnTables[PawnTableKinds][128];

// The king's endgame centralisation bonus; both colours read it unmirrored.
const int16_t KingCentre[128] = {
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  2,  5,  5,  5,  5,  2,  0,
     0,  0,  2, 13, 16, 16, 16, 16, 13,  0,
     0,  0,  2, 16, 33, 33, 33, 33, 16,  2,
     0,  0,  2, 16, 33, 43, 43, 33, 16,  2,
     0,  0,  2, 16, 33, 43, 43, 33, 16,  2,
     0,  0,  2, 16, 33, 33, 33, 33, 16,  2,
     0,  0,  2, 13, 16, 16, 16, 16, 13,  2,
     0,  0,  0,  2,  5,  5,  5,  5,  2,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
};

namespace {

// White's tables as a board is read: rank 8 first, files a..h.
using BoardRows = int16_t[64];

const BoardRows KnightPlacement = {
    -25, -12, -6, -6, -6, -6, -12, -25,
    -15,   4,  8,  8,  8,  8,   4, -15,
     -5,   5, 14, 18, 18, 14,   5,  -5,
    -10,   2, 12, 14, 14, 12,   2, -10,
    -13,   2,  7,  7,  7,  7,   2, -13,
    -13,   0,  5,  3,  3,  5,   0, -13,
    -15,   0,  0,  0,  0,  0,   0, -15,
    -25, -14, -8, -8, -8, -8, -14, -25,
};

const BoardRows BishopPlacement = {
    -10, -5, -5, -5, -5, -5, -5, -10,
    -12,  5,  0,  0,  0,  0,  5, -12,
     -5,  0,  7,  0,  0,  7,  0,  -5,
     -5,  0,  5,  8,  8,  5,  0,  -5,
     -5,  0,  5,  8,  8,  5,  0,  -5,
     -5,  0,  5,  0,  0,  5,  0,  -5,
    -10,  6,  0,  0,  0,  0,  6, -10,
    -11, -9, -8, -8, -8, -8, -9, -11,
};

const BoardRows RookPlacement = {
    15, 15, 15, 15, 15, 15, 15, 15,
    28, 28, 28, 28, 28, 28, 28, 28,
     2,  5,  5,  6,  6,  5,  5,  2,
     2,  5,  5,  6,  6,  5,  5,  2,
     2,  5,  5,  6,  6,  5,  5,  2,
     2,  5,  5,  6,  6,  5,  5,  2,
     4,  8,  9,  9,  9,  9,  8,  4,
     0,  0,  3,  3,  3,  3,  0,  0,
};

const BoardRows QueenPlacement = {
    -12, -5,  5,  5,  5,  5, -5, -12,
     -8, -5,  5,  5,  5,  5, -5,  -8,
     -5, -5,  5, 12, 12,  5, -5,  -5,
     -5, -5,  5, 12, 12,  5, -5,  -5,
     -2,  0,  5, 12, 12,  5,  0,  -2,
     -2,  3, 10, 10, 10, 10,  3,  -2,
      0,  5, 10, 10, 10, 10,  5,   0,
     -2,  5,  8,  8,  8,  8,  5,  -2,
};

// Middlegame king placement; deliberately not symmetric (c1 -2, f1 -5).
const BoardRows KingPlacement = {
    -68, -68, -68, -68, -68, -68, -68, -68,
    -65, -68, -68, -68, -68, -68, -68, -65,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -30, -35, -35, -35, -35, -35, -35, -30,
    -15, -15, -17, -19, -19, -17, -15, -15,
      0,   0, -12, -14, -14, -12,   0,   0,
      0,  10,  -2, -14, -14,  -5,  10,   0,
};

const BoardRows IsolatedPawnRows = {
    0,  0,  0,  0,  0,  0,  0, 0,
    7, 10, 11, 18, 18, 11, 10, 7,
    5, 10, 11, 18, 18, 11, 10, 5,
    5,  9, 11, 18, 18, 11,  9, 5,
    5,  8, 11, 18, 18, 11,  8, 5,
    5,  8, 10, 13, 13, 10,  8, 5,
    4,  7,  9, 13, 13,  9,  7, 4,
    0,  0,  0,  0,  0,  0,  0, 0,
};

// Storm tables by king wings: [0] both kings on e-h, [1] own king a-d and
// enemy king e-h, [2] own king e-h and enemy king a-d, [3] both kings on a-d.
const BoardRows PawnStormRows[4] = {
    {
        0, 0,  0,  0,  0,  0,  0,  0,
        2, 2, 10, 23, 23, 10,  0,  0,
        2, 2, 10, 25, 25, 14,  6,  6,
        2, 2, 10, 25, 25, 11,  0,  0,
        2, 2, 10, 25, 25, 10,  0,  0,
        2, 2,  5, 12, 12, 10, 10,  8,
        0, 0,  5, 12, 12, 15, 15, 15,
        0, 0,  0,  0,  0,  0,  0,  0,
    },
    {
         0,  0,  0,  0,  0,  0,  0,  0,
         0,  0, 10, 23, 23, 15, 15, 15,
         0,  0, 10, 24, 27, 22, 23, 23,
         0,  0, 10, 25, 25, 20, 17, 17,
         0,  0, 10, 25, 25, 15, 11, 10,
         5,  5, 10, 12, 12,  5,  3,  3,
        10, 10, 10, 12, 12,  5,  0,  0,
         0,  0,  0,  0,  0,  0,  0,  0,
    },
    {
         0,  0,  0,  0,  0,  0,  0,  0,
        15, 15, 20, 23, 23, 10,  0,  0,
        23, 23, 20, 27, 24, 10,  2,  2,
        17, 17, 16, 25, 25, 10,  0,  0,
        10, 11, 10, 25, 25, 10,  0,  0,
         3,  3,  5, 12, 12, 10, 10,  8,
         0,  0,  5, 12, 12, 15, 15, 15,
         0,  0,  0,  0,  0,  0,  0,  0,
    },
    {
         0,  0,  0,  0,  0,  0,  0,  0,
         0,  0, 10, 23, 23, 12,  5,  5,
         5,  5, 10, 25, 25, 12,  6,  6,
         0,  0, 10, 25, 25, 12,  5,  5,
         0,  0, 10, 25, 25, 10,  4,  4,
         5,  5, 10, 12, 12,  5,  0,  0,
        10, 10, 10, 12, 12,  5,  0,  0,
         0,  0,  0,  0,  0,  0,  0,  0,
    },
};

const BoardRows PawnEndgameRows = {
     0,  0,  0,  0,  0,  0,  0,  0,
    21, 22, 22, 22, 22, 22, 22, 21,
    21, 22, 22, 22, 22, 22, 22, 21,
    15, 16, 16, 16, 16, 16, 16, 15,
    12, 13, 13, 13, 13, 13, 13, 12,
     6,  7,  7,  7,  7,  7,  7,  6,
     4,  5,  5,  5,  5,  5,  5,  4,
     0,  0,  0,  0,  0,  0,  0,  0,
};

constexpr int BoardRowsCount = 8;
constexpr int FilesCount = 8;

// The square a black table entry on (file, row) mirrors: same file, row 7 - row.
constexpr int mirroredSquare(int file, int row) { return squareOf(file, BoardRowsCount - 1 - row); }

template <typename T>
void spreadOnMailbox(T* mailbox, const BoardRows& rows) {
    for (int row = 0; row < BoardRowsCount; ++row)
        for (int file = 0; file < FilesCount; ++file) mailbox[squareOf(file, row)] = rows[row * FilesCount + file];
}

void buildStoredWhiteTables() {
    std::memset(WhitePawnTables, 0, sizeof WhitePawnTables);
    spreadOnMailbox(WhitePawnTables[IsolatedPawnKind], IsolatedPawnRows);
    for (int k = 0; k < 4; ++k) spreadOnMailbox(WhitePawnTables[PawnStormKind0 + k], PawnStormRows[k]);
    spreadOnMailbox(WhitePawnTables[PawnEndgameKind], PawnEndgameRows);
}

void buildPieceSquareTable() {
    std::memset(PieceSquareTable, 0, sizeof PieceSquareTable);
    // Pawn placement is scored by the pawn-structure term, so both pawn rows stay 0.
    spreadOnMailbox(PieceSquareTable[WhiteBishop], BishopPlacement);
    spreadOnMailbox(PieceSquareTable[WhiteKnight], KnightPlacement);
    spreadOnMailbox(PieceSquareTable[WhiteRook], RookPlacement);
    spreadOnMailbox(PieceSquareTable[WhiteQueen], QueenPlacement);
    spreadOnMailbox(PieceSquareTable[WhiteKing], KingPlacement);
    for (int white = WhiteBishop; white <= WhiteKing; ++white)
        for (int row = 0; row < BoardRowsCount; ++row)
            for (int file = 0; file < FilesCount; ++file)
                PieceSquareTable[white + BlackCodeOffset][squareOf(file, row)] =
                    -PieceSquareTable[white][mirroredSquare(file, row)];
}

void buildBlackPawnTables() {
    std::memset(BlackPawnTables, 0, sizeof BlackPawnTables);
    for (int kind = 0; kind < PawnTableKinds; ++kind) {
        // The isolated-pawn penalty is added with Black's own sign by its term, so it is not negated.
        const int sign = kind == IsolatedPawnKind ? 1 : -1;
        for (int row = 0; row < BoardRowsCount; ++row)
            for (int file = 0; file < FilesCount; ++file)
                BlackPawnTables[kind][squareOf(file, row)] =
                    static_cast<int16_t>(sign * WhitePawnTables[kind][mirroredSquare(file, row)]);
    }
}

bool onBoard(int square) { return FileOf[square] != 0; }

// The unit step leading from y towards x, or 0 when they share no line.
int8_t unitStep(int x, int y) {
    if (x == y || !onBoard(x) || !onBoard(y)) return 0;
    int step = 0;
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

constexpr int KnightDifferences[8] = {-21, -19, -12, -8, 8, 12, 19, 21};
constexpr int KingDifferences[8] = {-11, -10, -9, -1, 1, 9, 10, 11};
constexpr int StepOffset = 128;

void buildStepTables() {
    std::memset(StepTables, 0, sizeof StepTables);
    for (int d : KnightDifferences) {
        StepTables[0][StepOffset + d] = 1;
        StepTables[2][StepOffset + d] = 1;
    }
    for (int d : KingDifferences) {
        StepTables[1][StepOffset + d] = 1;
        StepTables[2][StepOffset + d] = 1;
    }
}

}  // namespace

int kingDistance(int a, int b) {
    const int files = std::abs(FileOf[a] - FileOf[b]);
    const int ranks = std::abs(RankOf[a] - RankOf[b]);
    return files > ranks ? files : ranks;
}

void buildEvalTables() {
    buildStoredWhiteTables();
    buildPieceSquareTable();
    buildBlackPawnTables();
    buildDirectionTable();
    buildStepTables();
}
