#pragma once
// Rook, bishop and knight terms: local patterns read off the mailbox board.
// Each returns the piece's value for its own side (the driver adds White's and
// subtracts Black's) and adds the piece's king-proximity contribution to that
// side's attack accumulator.
#include "board/position.h"
#include "eval/pawns.h"

extern const int RookMobilityOpen[7];
extern const int RookMobilityClosed[7];
extern const int RookGuardBonus[9];
extern const int BishopMobility[7];
extern const int16_t KnightOutpost[128];   // White's view; Black reads the vertical mirror

template <int Side>
int rookTerm(const Position& position, int square, int enemyKing, const PawnHashEntry& entry, int& attack);
template <int Side>
int bishopTerm(const Position& position, int square, int enemyKing, int& attack);
template <int Side>
int knightTerm(const Position& position, int square, int enemyKing, int& attack);

inline int whiteRookTerm(const Position& p, int s, int k, const PawnHashEntry& e, int& a) { return rookTerm<White>(p, s, k, e, a); }
inline int blackRookTerm(const Position& p, int s, int k, const PawnHashEntry& e, int& a) { return rookTerm<Black>(p, s, k, e, a); }
inline int whiteBishopTerm(const Position& p, int s, int k, int& a) { return bishopTerm<White>(p, s, k, a); }
inline int blackBishopTerm(const Position& p, int s, int k, int& a) { return bishopTerm<Black>(p, s, k, a); }
inline int whiteKnightTerm(const Position& p, int s, int k, int& a) { return knightTerm<White>(p, s, k, a); }
inline int blackKnightTerm(const Position& p, int s, int k, int& a) { return knightTerm<Black>(p, s, k, a); }
