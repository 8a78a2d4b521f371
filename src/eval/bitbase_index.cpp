/*
 * Packs the squares of an ending and the side to move into one bit number, by multiplying each
 * field by the product of the field sizes below it. Set-ups outside a layout are turned away
 * first, since their fields would spill into a neighbour's range. The remaining squares are then
 * mirrored by the main pawn's file, which leaves four pawn files to store.
 */
#include "eval/bitbase_index.h"

namespace {

constexpr int FirstPawnRow = 1, LastPawnRow = 6;
constexpr int LastKpkrPawnRow = 4;
constexpr int LastKpkqKingRow = 2;

bool onPawnRow(int square) {
    return bitbaseRow(square) >= FirstPawnRow && bitbaseRow(square) <= LastPawnRow;
}

// The mirror that brings the main pawn to the a- to d-file, applied to one square.
int flipFor(int mainPawn, int square) {
    // The test must see the pawn's original square for each piece: tested against the mirrored
    // pawn, no other piece would be moved.
    return bitbaseFile(mainPawn) >= 4 ? mirrorFile(square) : square;
}

// The layout KPPK, KPKP and KPPKP share.
int32_t twoPawnIndex(int king, int enemyKing, int mainPawn, int secondPawn, int probingToMove) {
    if (!onPawnRow(mainPawn) || !onPawnRow(secondPawn)) return NoBitbaseIndex;
    const int k = flipFor(mainPawn, king), e = flipFor(mainPawn, enemyKing);
    const int p = flipFor(mainPawn, mainPawn), q = flipFor(mainPawn, secondPawn);
    // q runs from 8 to 55, so q - 8 gives 48 values and the largest index is 196608 * 48 - 1.
    return probingToMove + 2 * k + 128 * e + 8192 * bitbaseFile(p) + 32768 * (bitbaseRow(p) - 1) +
           196608 * (q - 8);
}

// KPKQ pawn code: a-pawn on row 1 = 0, c-pawn on row 1 = 1, a-pawn on row 2 = 2,
// c-pawn on row 2 = 3; -1 for any other square.
int kpkqPawnCode(int pawn) {
    const int file = bitbaseFile(pawn), row = bitbaseRow(pawn);
    if ((file != 0 && file != 2) || (row != 1 && row != 2)) return -1;
    return (file == 2 ? 1 : 0) + (row == 2 ? 2 : 0);
}

}  // namespace

int32_t kpkIndex(int king, int enemyKing, int pawn, int probingToMove) {
    if (!onPawnRow(pawn)) return NoBitbaseIndex;
    const int k = flipFor(pawn, king), e = flipFor(pawn, enemyKing), p = flipFor(pawn, pawn);
    // Kings e1 (60) and e8 (4), pawn e2 (52), pawn side to move: mirrored to 59, 3 and 51, giving
    // 59 + 192 + 4096 + 24576 + 163840 = 192763.
    return k + 64 * e + 4096 * probingToMove + 8192 * bitbaseFile(p) + 32768 * (bitbaseRow(p) - 1);
}

int32_t kppkIndex(int king, int enemyKing, int mainPawn, int secondPawn, int probingToMove) {
    return twoPawnIndex(king, enemyKing, mainPawn, secondPawn, probingToMove);
}

int32_t kpkpIndex(int king, int enemyKing, int mainPawn, int enemyPawn, int probingToMove) {
    return twoPawnIndex(king, enemyKing, mainPawn, enemyPawn, probingToMove);
}

int32_t kppkpIndex(int king, int enemyKing, int mainPawn, int enemyPawn, int probingToMove) {
    return twoPawnIndex(king, enemyKing, mainPawn, enemyPawn, probingToMove);
}

int32_t kpkrIndex(int king, int enemyKing, int pawn, int rook, int probingToMove) {
    if (bitbaseRow(pawn) < FirstPawnRow || bitbaseRow(pawn) > LastKpkrPawnRow) return NoBitbaseIndex;
    const int k = flipFor(pawn, king), e = flipFor(pawn, enemyKing);
    const int p = flipFor(pawn, pawn), r = flipFor(pawn, rook);
    return r + 64 * e + 4096 * bitbaseFile(p) + 16384 * (bitbaseRow(p) - 1) + 65536 * probingToMove +
           131072 * k;
}

int32_t kpkqIndex(int king, int enemyKing, int pawn, int queen, int probingToMove) {
    const int k = flipFor(pawn, king), e = flipFor(pawn, enemyKing);
    const int code = kpkqPawnCode(flipFor(pawn, pawn));
    // Mirroring keeps the row, so k stays below 24 here.
    if (code < 0 || bitbaseRow(k) > LastKpkqKingRow) return NoBitbaseIndex;
    return flipFor(pawn, queen) + 64 * e + 4096 * probingToMove + 8192 * code + 32768 * k;
}
