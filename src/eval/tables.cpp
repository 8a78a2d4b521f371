/*
 * Turns compact 64-entry boards, written for White with rank 8 on top, into 128-cell tables
 * indexed directly by mailbox square. Black's entries are derived from White's by flipping the
 * rows, and are negated to give scores from White's side, except for isolated pawns. The results
 * are shared globals written without a lock, so buildEvalTables must finish before another thread
 * reads them. KingCentre is constant and needs no building.
 */
#include "eval/tables.h"

#include <cstdlib>
#include <cstring>

#include "board/position.h"

// The first index is the PawnTableKind, the second the mailbox square; the entries read 0 until
// buildStoredWhiteTables has run.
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

// The best squares lie on rank 6 (18 on d6 and e6), so the rows are not interchangeable top to
// bottom and Black needs the mirrored row.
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

// The seventh rank pays most, 28 on each file against 15 on the eighth; for Black the same bonus
// ends up as -28 on rank 2.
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

// Penalties are held as positive amounts, heaviest on the d and e files (18 on d7, 5 on a4). The
// first and last rows are 0 because a pawn cannot stand there.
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

// The value grows as the pawn advances: on the d file 5 on rank 2, then 7, 13, 16, and 22 on both
// rank 6 and rank 7. The a and h files get one point less.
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

// The reference parameter keeps the array's length in its type, so only a 64-entry board is
// accepted. Row 1, file 3 reads rows[11] and writes to squareOf(3, 1). Cells outside the 64
// squares keep what they held, which is why the builders clear their tables first.
template <typename T>
void spreadOnMailbox(T* mailbox, const BoardRows& rows) {
    for (int row = 0; row < BoardRowsCount; ++row)
        for (int file = 0; file < FilesCount; ++file) mailbox[squareOf(file, row)] = rows[row * FilesCount + file];
}

void buildStoredWhiteTables() {
    std::memset(WhitePawnTables, 0, sizeof WhitePawnTables);
    spreadOnMailbox(WhitePawnTables[IsolatedPawnKind], IsolatedPawnRows);
    // k follows the order of the wing cases in PawnStormRows and lands on kinds 1 to 4, between
    // the isolated-pawn kind 0 and the endgame kind 5.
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
    // This must follow the White rows, since it reads them; knight, rook and queen are reached
    // only if their codes lie between WhiteBishop and WhiteKing. For Black's knight on b8 (file 1,
    // row 0) it takes White's b1 entry, -14, and stores 14, so a poor square for Black raises the
    // score seen from White.
    for (int white = WhiteBishop; white <= WhiteKing; ++white)
        for (int row = 0; row < BoardRowsCount; ++row)
            for (int file = 0; file < FilesCount; ++file)
                PieceSquareTable[white + BlackCodeOffset][squareOf(file, row)] =
                    -PieceSquareTable[white][mirroredSquare(file, row)];
}

// Needs WhitePawnTables filled already. For a black pawn on d7 (file 3, row 1) it reads row 6: the
// isolated kind stores 13 unchanged, storm kind 1 stores -12 and the endgame kind stores -5.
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

}  // namespace

// The stored White tables must come before the black pawn tables, which are computed from them.
// The geometry can come last because squareOf is a constant-expression calculation and does not
// depend on anything filled at run time.
void buildEvalTables() {
    buildStoredWhiteTables();
    buildPieceSquareTable();
    buildBlackPawnTables();
    buildBoardGeometry();
}
