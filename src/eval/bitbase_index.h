#pragma once
// Bit positions of the six endgame bitbases. The probes and the generator both
// build their indexes here, so the files and the engine cannot disagree.
//
// Squares are numbered 0..63 in board order (a8 = 0, h8 = 7, a1 = 56,
// h1 = 63) and given in the probing side's frame: that side's pawns move
// towards row 0. A probe for Black turns the board through 180 degrees first
// (turnBoard). Each function mirrors the files itself when the main pawn stands
// on the e- to h-file, and returns NoBitbaseIndex when the set-up lies outside
// its layout. probingToMove is 1 when the probing side is to move.
#include <cstdint>

constexpr int32_t NoBitbaseIndex = -1;

constexpr int bitbaseRow(int square) { return square >> 3; }
constexpr int bitbaseFile(int square) { return square & 7; }
constexpr int mirrorFile(int square) { return square ^ 7; }
constexpr int turnBoard(int square) { return 63 - square; }
// The mailbox square (22 + 10 * row + file) as a bitbase square.
constexpr int bitbaseSquare(int boardSquare) {
    return (boardSquare - 22) / 10 * 8 + (boardSquare - 22) % 10;
}

// Number of positions (bits) in each layout.
constexpr int32_t KpkPositions = 196608;
constexpr int32_t KppkPositions = 196608 * 48;   // also KPKP and KPPKP
constexpr int32_t KpkrPositions = 131072 * 64;
constexpr int32_t KpkqPositions = 32768 * 24;

// KPK: the pawn side probes.
int32_t kpkIndex(int king, int enemyKing, int pawn, int probingToMove);
// KPPK: mainPawn is the pawn in the first occupied pawn slot, secondPawn the next.
int32_t kppkIndex(int king, int enemyKing, int mainPawn, int secondPawn, int probingToMove);
// KPKP: mainPawn is the probing side's pawn, enemyPawn the other.
int32_t kpkpIndex(int king, int enemyKing, int mainPawn, int enemyPawn, int probingToMove);
// KPPKP: the enemy's single pawn is blocked by the probing side's other pawn
// (on enemyPawn + 8, implied by the layout); mainPawn is the free pawn.
int32_t kppkpIndex(int king, int enemyKing, int mainPawn, int enemyPawn, int probingToMove);
// KPKR: pawn rows 1..4 only (the probe advances pawns from rows 5 and 6).
int32_t kpkrIndex(int king, int enemyKing, int pawn, int rook, int probingToMove);
// KPKQ: a- or c-pawn on row 1 or 2 (after the mirror), king on rows 0..2.
int32_t kpkqIndex(int king, int enemyKing, int pawn, int queen, int probingToMove);
