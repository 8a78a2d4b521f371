// King safety: shelter, storms, attack contributions and king placement.
#include "eval/kingsafety.h"

#include "eval/eval_colour.h"
#include "eval/tables.h"

// Scores how exposed each king is, as small terms a caller adds up. The shelter, storm and
// king-square functions give values that fade or blend as non-pawn material falls, while the rook,
// queen, knight and bishop functions turn distance to the enemy king into attack points.
// attackScore converts the finished sum of those points, so it has to run after the last
// contribution. It and queenTerm also take a shelter value, which must be known first and counts
// as gone at zero or less.
const int OpenFileKingBonus[8] = {22, 12, 6, 3, 0, 0, 0, 0};
const int HalfOpenFileKingBonus[8] = {11, 6, 2, 1, 0, 0, 0, 0};
const int QueenKingBonus[16] = {22, 26, 23, 21, 17, 14, 12, 9, 7, 5, 4, 2, 1, 0, 0, 0};
const int KnightKingBonus[16] = {12, 11, 11, 14, 12, 10, 7, 6, 4, 2, 0, 0, 0, 0, 0, 0};
const int BishopDiagonalBonus[16] = {9, 6, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const int BishopKingBonus[8] = {7, 10, 10, 8, 4, 2, 0, 0};

namespace {
constexpr int StormBlendBelow = 1841;
constexpr int ShelterCap = 18;
constexpr int RaisedKingPenalty = 10;
constexpr int QueenVersusBareKingBonus = 24;
constexpr int QueenBonusFrom = 1441;
constexpr int AttackFrom = 1051;
constexpr int AttackBoostFrom = 2001;
constexpr int KingSquareHalfFrom = 1801;
constexpr int KingSquareFullFrom = 2601;
}  // namespace

int pawnStormScore(const PawnHashEntry& entry, int whiteKing, int blackKing, int whiteNonPawn, int blackNonPawn) {
    const int index = (FileOf[whiteKing] < 5 ? 1 : 0) + (FileOf[blackKing] < 5 ? 2 : 0);
    const int storm = entry.storm[index];
    // Both sides must be below the limit; one side at 1841 keeps the pure storm value.
    if (whiteNonPawn < StormBlendBelow && blackNonPawn < StormBlendBelow) return (entry.endgamePawns + storm) >> 1;
    return storm;
}

// Returns the unfaded shelter, while score receives the faded, signed one.
template <int Side>
int kingShelter(const Position& position, int king, int enemyNonPawn, int& score) {
    using C = Colour<Side>;
    // Returns before score is touched; the value 1 still counts as sheltered in the zero-or-less
    // tests.
    if (C::castleLost(position) < NoCastling) return CastlingShelter;
    const uint8_t* board = position.board;
    const int up = C::forward;
    // Side offsets: one file towards the a-file for White, mirrored for Black.
    const int left = Side == White ? -1 : 1;
    auto own = [&](int square) { return board[square] == C::pawn; };

    int s = own(king + up) ? 0 : own(king + 2 * up) ? -4 : -14;
    // Each wing earns 11 or 8 once, however many pawns stand there.
    if (own(king + up + left)) s += 11;
    else if (own(king + 2 * up + left) || own(king + left)) s += 8;
    if (own(king + up - left)) s += 11;
    else if (own(king + 2 * up - left) || own(king - left)) s += 8;
    // Capped before the rank penalty: a full shield of 22 becomes 18, then 8 for a raised king.
    if (s > ShelterCap) s = ShelterCap;
    const int rank = relativeRankOf<Side>(king);
    if (rank > 2) s -= RaisedKingPenalty;

    int faded;
    // The shift rounds down, so 18 grows to 22 and -14 to -18.
    if (enemyNonPawn >= 2351) faded = rank == 1 ? s + (s >> 2) : s;
    else if (enemyNonPawn >= 1851) faded = s;
    else faded = s >> 1;
    score += scoreSign<Side> * faded;
    return s;
}
template int kingShelter<White>(const Position&, int, int, int&);
template int kingShelter<Black>(const Position&, int, int, int&);

int rookFileAttack(bool enemyPawnFileOpen, bool queenOnFile, int rookSquare, int enemyKing) {
    const int files = fileDistance(rookSquare, enemyKing);
    int attack = enemyPawnFileOpen ? OpenFileKingBonus[files] : HalfOpenFileKingBonus[files];
    // Added on open files too: a shared open file with the queen gives 22 + 11 = 33.
    if (queenOnFile) attack += HalfOpenFileKingBonus[files];
    return attack;
}

int queenAttack(int queenSquare, int enemyKing) { return QueenKingBonus[manhattanDistance(queenSquare, enemyKing)]; }

int knightAttack(int knightSquare, int enemyKing) { return KnightKingBonus[manhattanDistance(knightSquare, enemyKing)]; }

// Steps of ±11 run along one DiagB line, steps of ±9 along one DiagA line.
int bishopDiagonalAttack(int step, int bishopSquare, int enemyKing) {
    const int* diagonal = (step == 11 || step == -11) ? DiagB : DiagA;
    // Zero means the same diagonal (9 points); three or more lines apart gives nothing.
    return BishopDiagonalBonus[absoluteValue(diagonal[bishopSquare] - diagonal[enemyKing])];
}

int bishopDistanceAttack(int bishopSquare, int enemyKing) {
    return BishopKingBonus[kingDistance(bishopSquare, enemyKing)];
}

int queenTerm(int queenSquare, int enemyKing, int enemyShelter, int ownNonPawn, int& attack) {
    attack += queenAttack(queenSquare, enemyKing);
    // Returned apart from attack, so attackScore never enlarges it.
    return enemyShelter <= 0 && ownNonPawn >= QueenBonusFrom ? QueenVersusBareKingBonus : 0;
}

int attackScore(int attack, int ownNonPawn, int enemyShelter) {
    if (ownNonPawn < AttackFrom) return 0;
    // With plenty of material an exposed king suffers half as much again.
    if (ownNonPawn >= AttackBoostFrom && enemyShelter <= 0) return attack + (attack >> 1);
    return attack;
}

int kingSquareScore(int kingCode, int king, int enemyNonPawn) {
    const int value = PieceSquareTable[kingCode][king];
    if (enemyNonPawn >= KingSquareFullFrom) return value;
    // Negative values round away from zero: -5 becomes -3, but 5 becomes 2.
    if (enemyNonPawn >= KingSquareHalfFrom) return value >> 1;
    return 0;
}
