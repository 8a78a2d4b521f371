#include "board/piece_tables.h"

// Material by piece code; black codes carry the negated value so that a sum
// over the board is a score from White's point of view.
const int PieceValue[16] = {
    0, 0, 100, 332, 315, 510, 960, 4000,
    0, 0, -100, -332, -315, -510, -960, -4000,
};

int PieceSquareTable[16][128];
