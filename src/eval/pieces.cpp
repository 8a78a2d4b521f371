// Rook, bishop and knight terms with their king-attack contributions.
#include "eval/pieces.h"

#include <array>

#include "board/bitboard.h"
#include "eval/eval_colour.h"
#include "eval/kingsafety.h"
#include "eval/tables.h"

const int RookMobilityOpen[7] = {-16, -6, 0, 2, 4, 6, 8};
const int RookMobilityClosed[7] = {-16, -14, -2, 0, 2, 4, 6};
const int RookGuardBonus[9] = {0, 20, 15, 9, 0, 0, 9, 15, 20};
const int BishopMobility[7] = {-12, -6, -2, 0, 2, 4, 5};

// Rank 8 first, files a..h.
const int16_t KnightOutpost[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    5, 6, 9, 9, 9, 9, 6, 5, 0, 0,
    6, 8, 10, 12, 12, 10, 8, 6, 0, 0,
    3, 6, 7, 8, 8, 7, 6, 3, 0, 0,
    2, 3, 4, 4, 4, 4, 3, 2, 0, 0,
    0, 2, 2, 2, 2, 2, 2, 2, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};

namespace {
constexpr int OpenFileRookBonus = 21;
constexpr int HalfOpenFileRookBonus = 10;
constexpr int TrappedRookPenalty = 29;
constexpr int BlockedCentreBishopPenalty = 8;
constexpr int BlockedDiagonalPenalty = 6;
constexpr int ShutInBishopPenalty = 150;
constexpr int KnightAttackedByPawnPenalty = 22;
constexpr int KnightFacingPawnPenalty = 8;

// A rook's freedom along its rank: on each side the free squares up to
// three, any occupied square (or the edge) ending the count, except that an
// enemy rook, queen or king on the next square counts as one.
//
// The free squares come from the rank's byte of the occupancy: for each file
// and each set of occupied squares of a rank, the free squares up to three
// on either side.
constexpr std::array<std::array<uint8_t, 256>, 8> RankFreeSquares = [] {
    std::array<std::array<uint8_t, 256>, 8> table{};
    for (int file = 0; file < 8; ++file)
        for (int occupied = 0; occupied < 256; ++occupied) {
            int free = 0;
            for (int step : {1, -1})
                for (int k = 1; k <= 3; ++k) {
                    const int next = file + k * step;
                    if (next < 0 || next > 7 || (occupied >> next) & 1) break;
                    ++free;
                }
            table[file][occupied] = uint8_t(free);
        }
    return table;
}();

template <int Side>
int rankFreedom(const Position& position, int square) {
    using E = Colour<Colour<Side>::enemy>;
    static_assert(E::queen == E::rook + 1 && E::king == E::rook + 2, "rook, queen and king codes run in a row");
    auto countsOne = [](int code) { return unsigned(code - E::rook) <= 2 ? 1 : 0; };
    const int bit = BitOfCell[square];
    const unsigned rank = unsigned(occupiedSquares(position) >> (bit & 56)) & 0xff;
    return RankFreeSquares[bit & 7][rank] + countsOne(position.board[square + 1]) + countsOne(position.board[square - 1]);
}

// The corner squares where the own king can shut a rook in, seen from the
// side's own back rank: 1 on the king's wing, 2 on the queen's wing.
constexpr std::array<uint8_t, 128> RookCornerWing = [] {
    std::array<uint8_t, 128> wings{};
    for (int home : {G1, H1, H2}) wings[home] = 1;
    for (int home : {A1, B1, A2}) wings[home] = 2;
    return wings;
}();

template <int Side>
bool trappedInCorner(int square, int king) {
    const int wing = RookCornerWing[relativeSquare<Side>(square)], kingHome = relativeSquare<Side>(king);
    const bool kingside = (kingHome == F1) | (kingHome == G1), queenside = (kingHome == B1) | (kingHome == C1);
    return ((wing == 1) & kingside) | ((wing == 2) & queenside);
}
}  // namespace

template <int Side>
int rookTerm(const Position& position, int square, int enemyKing, const PawnHashEntry& entry, int& attack) {
    using C = Colour<Side>;
    const uint8_t* board = position.board;
    const int m = rankFreedom<Side>(position, square);
    int r = 0;
    const int rank = relativeRankOf<Side>(square);
    if (rank >= 6 && (board[square + backward<Side> - 1] == C::pawn || board[square + backward<Side> + 1] == C::pawn))
        r = RookGuardBonus[RankOf[square]];

    const int fileBit = FileBit[FileOf[square]];
    const int ownFiles = Side == White ? entry.whitePawnFiles : entry.blackPawnFiles;
    const int enemyFiles = Side == White ? entry.blackPawnFiles : entry.whitePawnFiles;
    const int enemyWeak = Side == White ? entry.blackWeakFiles : entry.whiteWeakFiles;
    if (!(ownFiles & fileBit)) {
        const bool open = !(enemyFiles & fileBit) || (enemyWeak & fileBit);
        r += open ? OpenFileRookBonus : HalfOpenFileRookBonus;
        const bool queenOnFile = FileOf[C::pieces(position)[QueenSlot]] == FileOf[square];
        attack += rookFileAttack(open, queenOnFile, square, enemyKing);
        r += RookMobilityOpen[m];
    } else {
        r += RookMobilityClosed[m];
    }

    if (((ownFiles | enemyFiles) & fileBit) && trappedInCorner<Side>(square, C::kingSquare(position)))
        r -= TrappedRookPenalty;
    return r;
}

template <int Side>
int bishopTerm(const Position& position, int square, int enemyKing, int& attack) {
    using C = Colour<Side>;
    using E = Colour<C::enemy>;
    const uint8_t* board = position.board;
    const int home = relativeSquare<Side>(square);
    const bool centre = (home == D3) | (home == E3);
    int b = centre & (board[square + backward<Side>] == C::pawn) ? -BlockedCentreBishopPenalty : 0;

    // Each forward diagonal: a pawn on the next square blocks it (and adds no
    // attack); an empty next square counts one, two if the square beyond is
    // empty too, and a pawn beyond blocks it. Two steps from any square stay
    // inside the board's cells, so the square beyond is read whatever is next.
    int n = 0;
    const int forwardSteps[2] = {C::forward - 1, C::forward + 1};
    for (int step : forwardSteps) {
        const int next = board[square + step], beyond = board[square + 2 * step];
        const bool blocked = isPawn(next), free = next == Empty;
        b -= blocked ? BlockedDiagonalPenalty : 0;
        attack += blocked ? 0 : bishopDiagonalAttack(step, square, enemyKing);
        n += free ? (beyond == Empty ? 2 : 1) : 0;
        b -= free & isPawn(beyond) ? BlockedDiagonalPenalty : 0;
    }
    attack += bishopDistanceAttack(square, enemyKing);
    n += (board[square - forwardSteps[0]] == Empty) + (board[square - forwardSteps[1]] == Empty);

    if (n == 0) {
        // No free square at all: shut in by an enemy pawn chain in front.
        for (int step : forwardSteps)
            if (board[square + step] == E::pawn &&
                (board[square + 2 * step] == E::pawn || board[square + 2 * C::forward] == E::pawn))
                b -= ShutInBishopPenalty;
    }
    return b + BishopMobility[n];
}

template <int Side>
int knightTerm(const Position& position, int square, int enemyKing, int& attack) {
    using C = Colour<Side>;
    using E = Colour<C::enemy>;
    const uint8_t* board = position.board;
    const bool attacked = (board[square + C::forward - 1] == E::pawn) | (board[square + C::forward + 1] == E::pawn);
    const bool supported = (board[square + backward<Side> - 1] == C::pawn) | (board[square + backward<Side> + 1] == C::pawn);
    // Three steps ahead stay on the board up to the side's fourth rank; beyond
    // it the knight's own square (never an enemy pawn) is read instead.
    const int ahead = relativeRankOf<Side>(square) <= 4 ? square + 3 * C::forward : square;
    int k = attacked ? -KnightAttackedByPawnPenalty : 0;
    k += supported ? KnightOutpost[relativeSquare<Side>(square)] : 0;   // mirrored for Black, not negated
    k -= board[ahead] == E::pawn ? KnightFacingPawnPenalty : 0;
    attack += knightAttack(square, enemyKing);
    return k;
}

template int rookTerm<White>(const Position&, int, int, const PawnHashEntry&, int&);
template int rookTerm<Black>(const Position&, int, int, const PawnHashEntry&, int&);
template int bishopTerm<White>(const Position&, int, int, int&);
template int bishopTerm<Black>(const Position&, int, int, int&);
template int knightTerm<White>(const Position&, int, int, int&);
template int knightTerm<Black>(const Position&, int, int, int&);
