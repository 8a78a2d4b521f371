// The evaluation driver: material, pawn structure, piece placement, piece and
// king terms, endgame knowledge, lazy exits and the final rounding.
#include "eval/evaluate.h"

#include <array>
#include <cstdint>
#include <initializer_list>

#include "eval/endgame.h"
#include "eval/eval_colour.h"
#include "eval/kingsafety.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/tables.h"

// Scores a position as White minus Black in stages, adding the simpler terms first. evaluate
// starts from piece counts and material, hands pawnless, pawn-only and few-piece endings to their
// own evaluators, then adds pawn structure, placement, passed pawns, kings and piece activity. Two
// checks against the alpha-beta window can end the work early with an estimate. The templates
// handle both colours by viewing squares from the side's own back rank and signing their result,
// so the driver simply adds them. evaluatePosition also rounds full evaluations, while
// evaluateUnrounded returns the raw score.
const int TradeDownBonus[TradeDownBonusSize] = {36, 36, 36, 36, 34, 32, 24, 16, 12, 8, 4, 2};

namespace {

constexpr int PieceCountEdge = 70;
constexpr int TradeDownMaterialLead = 178;
constexpr int TrappedBishopPenalty = 75;
constexpr int FirstLazyFrom = 1001;
// Each estimate must stay smaller than its margin, so that a lazy result still lies outside the
// window that triggered the exit.
constexpr int FirstLazyMargin = 475, FirstLazyEstimate = 200;
constexpr int SecondLazyMargin = 180, SecondLazyEstimate = 60;
constexpr int EndgamePassersBelow = 1471;
// Must equal EndgamePassersBelow: that makes the two passed pawn steps exact complements, so one
// of them runs and never both.
constexpr int MiddlegamePassersFrom = 1471;
// Slightly below the passer limit. With 1465 of non-pawn material on each side, passers are scored
// as in an endgame but kings as in a middlegame.
constexpr int EndgameKingBelow = 1461;
constexpr int OutsidePawnsBonus = 32;
constexpr int FewPiecesFrom = 1051;
constexpr int RookAndBishop = 842;
constexpr int SeventhRankMaterialBelow = 1470;

}  // namespace

namespace {
// The squares where a side's bishop can be trapped, as the board's own cells
// (Black's mirrored); an empty slot's border cell is none of them.
template <int Side>
constexpr std::array<bool, 128> TrapMarkers = [] {
    std::array<bool, 128> markers{};
    // For Black the marked squares become A2, B1, H2 and G1.
    for (int home : {A7, B8, H7, G8}) markers[relativeSquare<Side>(home)] = true;
    return markers;
}();
}  // namespace

// A bishop that took a rook's pawn on the seventh rank and is shut in by the pawns.
template <int Side>
int trappedBishop(const Position& p) {
    using C = Colour<Side>;
    constexpr int enemyPawn = Colour<C::enemy>::pawn;
    const uint8_t* pieces = C::pieces(p);
    // The first bishop on a marker square, if either stands on one.
    const int first = pieces[FirstBishopSlot], second = pieces[SecondBishopSlot];
    const bool firstMarked = TrapMarkers<Side>[first];
    // Leaves at once in the usual case. The single | reads both flags without a second branch.
    if (!(firstMarked | TrapMarkers<Side>[second])) return 0;
    // When both bishops stand on marked squares, only the one in the first slot is scored.
    const int bishop = firstMarked ? first : second;
    auto pawnOn = [&](int home) { return p.board[relativeSquare<Side>(home)] == enemyPawn; };
    int penalty = 0;
    // Mirroring is its own inverse, so a Black bishop on A2 lands in case A7 and pawnOn(B6) then
    // looks at B3.
    switch (relativeSquare<Side>(bishop)) {
    case A7:
        // The B6 pawn alone costs 75 and C7 raises it to 150. From B8 both pawns are needed, and
        // the penalty stays 75.
        if (pawnOn(B6)) penalty = pawnOn(C7) ? 2 * TrappedBishopPenalty : TrappedBishopPenalty;
        break;
    case B8:
        if (pawnOn(B6) && pawnOn(C7)) penalty = TrappedBishopPenalty;
        break;
    case H7:
        if (pawnOn(G6)) penalty = pawnOn(F7) ? 2 * TrappedBishopPenalty : TrappedBishopPenalty;
        break;
    case G8:
        if (pawnOn(G6) && pawnOn(F7)) penalty = TrappedBishopPenalty;
        break;
    default:
        break;
    }
    // The penalty counts against the bishop's owner: 150 becomes -150 for White and +150 for
    // Black.
    return -scoreSign<Side> * penalty;
}

// Two independent bonuses are summed. The first needs a rook on the seventh and the enemy pawn
// flag clear; the second needs both rooks on one rank and ignores that flag. Two rooks on the
// seventh against a king on the eighth, with the flag clear, enemy material 1000 and no queen on
// the seventh, earn 34 + 52 = 86.
template <int Side>
int rooksOnSeventh(const Position& p, const PawnHashEntry& entry, int enemyNonPawn) {
    using C = Colour<Side>;
    const uint8_t* pieces = C::pieces(p);
    const int first = pieces[QueensideRookSlot], second = pieces[KingsideRookSlot], queen = pieces[QueenSlot];
    const int enemyKingRank = relativeRankOf<Side>(Colour<C::enemy>::kingSquare(p));
    // Rank 0 for a missing piece can match neither 7 nor 8, so the tests below need no presence
    // check.
    auto rankOf = [](int square) { return present(square) ? relativeRankOf<Side>(square) : 0; };
    const uint16_t enemyPawnsOnSeventh = Side == White ? BlackPawnB7G7 : WhitePawnB2G2;
    int bonus = 0;
    if ((rankOf(first) == 7 || rankOf(second) == 7) && !(entry.flags & enemyPawnsOnSeventh)) {
        if (rankOf(queen) == 7 && enemyKingRank >= 6) bonus += 70;
        else if (enemyNonPawn < SeventhRankMaterialBelow && enemyKingRank == 8) bonus += 34;
    }
    // RankOf is read directly here, so both rooks must be present first. Equal ranks then let the
    // first rook speak for both.
    if (present(first) && present(second) && RankOf[first] == RankOf[second]) {
        if (rankOf(first) == 7 && enemyKingRank == 8) bonus += 52;
        else if (rankOf(first) == 8) bonus += 18;
    }
    return scoreSign<Side> * bonus;
}

// The template bodies live in this source file, so these instantiations let other translation
// units link to them.
template int trappedBishop<White>(const Position&);
template int trappedBishop<Black>(const Position&);
template int rooksOnSeventh<White>(const Position&, const PawnHashEntry&, int);
template int rooksOnSeventh<Black>(const Position&, const PawnHashEntry&, int);

namespace {

// Rooks, queen, knights and bishops of one side, with their attack sum.
template <int Side>
int scorePieces(const Position& p, const PawnHashEntry& entry, int enemyShelter, int ownNonPawn, bool endgame,
                int& attack) {
    using C = Colour<Side>;
    const uint8_t* pieces = C::pieces(p);
    const int enemyKing = Colour<C::enemy>::kingSquare(p);
    int value = 0;
    for (int slot : {QueensideRookSlot, KingsideRookSlot})
        if (present(pieces[slot])) value += rookTerm<Side>(p, pieces[slot], enemyKing, entry, attack);
    if (present(pieces[QueenSlot])) value += queenTerm(pieces[QueenSlot], enemyKing, enemyShelter, ownNonPawn, attack);
    for (int slot : {FirstKnightSlot, SecondKnightSlot})
        if (present(pieces[slot])) value += knightTerm<Side>(p, pieces[slot], enemyKing, attack);
    for (int slot : {FirstBishopSlot, SecondBishopSlot})
        if (present(pieces[slot])) value += bishopTerm<Side>(p, pieces[slot], enemyKing, attack);
    if (present(pieces[FirstBishopSlot]) && present(pieces[SecondBishopSlot])) value += endgame ? 35 : 20;
    // The sign is applied once, to the sum. The attack total stays unsigned, and evaluate
    // subtracts Black's share later.
    return scoreSign<Side> * value;
}

// An ending or a lazy exit returns its score as it stands; the full
// evaluation is rounded.
struct Evaluation {
    int score;
    bool rounded;
};
inline Evaluation asResult(int score) { return {score, false}; }

// The window is used only by the lazy exits, so one position can score differently under different
// windows.
Evaluation evaluate(const Position& p, int alpha, int beta) {
    const int whitePieces = p.whitePieceCount, blackPieces = p.blackPieceCount;
    const int whitePawns = p.whitePawnCount, blackPawns = p.blackPawnCount;
    const int whiteKing = p.whitePieces[KingSlot], blackKing = p.blackPieces[KingSlot];
    const int whiteNonPawn = nonPawnMaterial(p.whiteMaterial, whitePawns);
    const int blackNonPawn = nonPawnMaterial(p.blackMaterial, blackPawns);

    // A queen counts as two pieces.
    const int whiteCount = whitePieces + (present(p.whitePieces[QueenSlot]) ? 1 : 0);
    const int blackCount = blackPieces + (present(p.blackPieces[QueenSlot]) ? 1 : 0);
    // Only who has more counts, not by how much: a queen against rook and knight is two each and
    // gives 0.
    int score = PieceCountEdge * ((whiteCount > blackCount) - (blackCount > whiteCount));
    const int balance = p.materialBalance;
    int tradeIndex = whiteCount + blackCount;
    if (tradeIndex >= TradeDownBonusSize) tradeIndex = TradeDownBonusSize - 1;
    // At most one side can be ahead in material.
    const bool whiteTrades = (balance > TradeDownMaterialLead) & (whitePawns > blackPawns);
    const bool blackTrades = (balance < -TradeDownMaterialLead) & (blackPawns > whitePawns);
    // With White 300 ahead, five pawns to four and a count sum of 6, this adds 24.
    score += TradeDownBonus[tradeIndex] * (whiteTrades - blackTrades);
    score += balance;

    if (whitePawns + blackPawns == 0) return asResult(evaluatePawnlessEnding(p, whiteKing, blackKing, score));

    const PawnHashEntry* cached = probePawnHash(p.pawnKey);
    // A null probe result means the structure must be computed now.
    const PawnHashEntry entry = cached ? *cached : evaluatePawnStructure(p);

    // Taken before structure and placement are added, so the pawn ending evaluator receives only
    // count and material terms, plus the entry itself.
    if (whitePieces + blackPieces == 0) return asResult(evaluatePawnEnding(p, score, whiteKing, blackKing, entry));

    score += entry.structureScore;
    score += trappedBishop<White>(p) + trappedBishop<Black>(p);
    score += p.pstScore;

    if (whiteNonPawn >= FirstLazyFrom || blackNonPawn >= FirstLazyFrom) {
        // With alpha 100 and score -400, -400 + 475 is still below 100, so -200 is returned.
        if (score + FirstLazyMargin < alpha) return asResult(score + FirstLazyEstimate);
        if (score - FirstLazyMargin > beta) return asResult(score - FirstLazyEstimate);
    }

    score += rooksOnSeventh<White>(p, entry, blackNonPawn) + rooksOnSeventh<Black>(p, entry, whiteNonPawn);

    if (whitePieces <= 1 && blackPieces <= 1)
        return asResult(evaluateFewPiecesEnding(p, score, whiteKing, blackKing, entry, whiteNonPawn, blackNonPawn));

    if (whiteNonPawn < EndgamePassersBelow && blackNonPawn < EndgamePassersBelow)
        evaluatePassersEndgame(p, score, whiteKing, blackKing, entry);
    score += entry.connectedPassers;

    // Scaling is tried only when the side without pawns is not behind. The call comes last because
    // it may change score; if it does not apply, evaluation continues.
    if (whitePawns == 0 && score >= 0 && scaleWhiteWithoutPawns(p, score)) return asResult(score);
    if (blackPawns == 0 && score <= 0 && scaleBlackWithoutPawns(p, score)) return asResult(score);

    if (score + SecondLazyMargin < alpha) return asResult(score + SecondLazyEstimate);
    if (score - SecondLazyMargin > beta) return asResult(score - SecondLazyEstimate);

    if (whiteNonPawn >= MiddlegamePassersFrom || blackNonPawn >= MiddlegamePassersFrom)
        adjustPassersMiddlegame(p, entry, score);

    const bool endgame = whiteNonPawn < EndgameKingBelow && blackNonPawn < EndgameKingBelow;
    int whiteShelter, blackShelter;
    if (endgame) {
        // Both shelters must be set before scorePieces, which passes the enemy's shelter to the
        // queen term.
        whiteShelter = blackShelter = EndgameShelter;
        score += KingCentre[whiteKing] - KingCentre[blackKing] + entry.endgamePawns;
        if ((entry.flags & WhiteOutside3) && !(entry.flags & BlackOutside2) && whitePawns > 1) score += OutsidePawnsBonus;
        if ((entry.flags & BlackOutside3) && !(entry.flags & WhiteOutside2) && blackPawns > 1) score -= OutsidePawnsBonus;
    } else {
        score += pawnStormScore(entry, whiteKing, blackKing, whiteNonPawn, blackNonPawn);
        whiteShelter = kingShelter<White>(p, whiteKing, blackNonPawn, score);
        blackShelter = kingShelter<Black>(p, blackKing, whiteNonPawn, score);
    }

    int whiteAttack = 0, blackAttack = 0;
    score += scorePieces<White>(p, entry, blackShelter, whiteNonPawn, endgame, whiteAttack);
    score += scorePieces<Black>(p, entry, whiteShelter, blackNonPawn, endgame, blackAttack);

    if (whiteNonPawn < FewPiecesFrom && blackNonPawn < FewPiecesFrom) {
        // Rook and bishop each with bishops of opposite colours: drawish.
        if (whiteNonPawn == RookAndBishop && blackNonPawn == RookAndBishop) {
            const int whiteBishop = firstPresent(p.whitePieces, FirstBishopSlot, SecondBishopSlot);
            const int blackBishop = firstPresent(p.blackPieces, FirstBishopSlot, SecondBishopSlot);
            // Keeps about three quarters of the score. Each shift rounds down, so 101 becomes 25 +
            // 50 = 75, but -101 becomes -26 - 51 = -77.
            if (present(whiteBishop) && present(blackBishop) && ColourOf[whiteBishop] != ColourOf[blackBishop])
                score = (score >> 2) + (score >> 1);
        }
    } else {
        score += attackScore(whiteAttack, whiteNonPawn, blackShelter);
        score -= attackScore(blackAttack, blackNonPawn, whiteShelter);
        score += kingSquareScore(WhiteKing, whiteKing, blackNonPawn);
        score += kingSquareScore(BlackKing, blackKing, whiteNonPawn);
    }
    return {score, true};
}

}  // namespace

namespace {
// Scores beyond +-4 lose their two low bits; the rest stay as they are.
inline unsigned roundingMask(int score) { return unsigned(score + 4) > 8 ? 0xFFFC : 0xFFFF; }
}  // namespace

// Clearing the two low bits rounds down to a multiple of 4: 103 gives 100 and -103 gives -104. The
// score must fit in 16 bits, since the cast back restores the sign from the low half.
int roundEvaluation(int score) { return int16_t(uint16_t(score) & roundingMask(score)); }

int evaluateUnrounded(const Position& position, int alpha, int beta) { return evaluate(position, alpha, beta).score; }

int evaluatePosition(const Position& position, int alpha, int beta) {
    const Evaluation result = evaluate(position, alpha, beta);
    // roundEvaluation when rounded, the mask chosen without a branch.
    const unsigned mask = result.rounded ? roundingMask(result.score) : 0xFFFF;
    return int16_t(uint16_t(result.score) & mask);
}
