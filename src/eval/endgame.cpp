// Endgame evaluation, draw scaling and the bitbase verdicts.
#include "eval/endgame.h"

#include "eval/bitbase.h"
#include "eval/eval_colour.h"
#include "eval/tables.h"

// Indexed by square: rows of ten cells, rank 8 first, two border cells before the a-file.
const int16_t BishopMateTable[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 72, 62, 52, 42, 32, 22, 12, 5,
    0, 0, 62, 50, 40, 28, 20, 10, 5, 12,
    0, 0, 52, 40, 26, 20, 10, 0, 10, 22,
    0, 0, 42, 28, 20, 0, -5, 10, 18, 32,
    0, 0, 32, 20, 10, -5, 0, 16, 28, 42,
    0, 0, 22, 8, 0, 10, 16, 26, 40, 52,
    0, 0, 12, 5, 10, 18, 28, 40, 50, 62,
    0, 0, 5, 12, 22, 32, 42, 52, 62, 72,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};
// Falls from 0 in the centre to -45 in the corners. mateBareKing subtracts it twice, so a bare
// king in a corner is worth 90 more to the attacker than one in the centre.
const int16_t EdgeTable[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, -45, -38, -30, -28, -28, -30, -38, -45,
    0, 0, -38, -28, -20, -18, -18, -20, -28, -38,
    0, 0, -30, -22, -15, -10, -10, -15, -22, -30,
    0, 0, -28, -18, -10, 0, 0, -10, -18, -28,
    0, 0, -28, -18, -10, 0, 0, -10, -18, -28,
    0, 0, -30, -22, -15, -10, -10, -15, -22, -30,
    0, 0, -38, -28, -20, -18, -18, -20, -28, -38,
    0, 0, -45, -38, -30, -28, -28, -30, -38, -45,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};
// Numbers the four two-by-two corner zones 1 to 4. A king is compared with the number of the
// corner itself, which is never 0, so a king outside the zones cannot match by accident.
const uint8_t RookPawnCorner[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 1, 1, 0, 0, 0, 0, 2, 2,
    0, 0, 1, 1, 0, 0, 0, 0, 2, 2,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 3, 3, 0, 0, 0, 0, 4, 4,
    0, 0, 3, 3, 0, 0, 0, 0, 4, 4,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};

// Indexed by the passer's rank from its own side. passersAgainstPiece reads it from rank 5 up and
// doubles the value against a rook.
const int EscortedPasserVsPiece[9] = {0, 0, 0, 0, 0, 45, 95, 120, 0};

namespace {

// These sums are mostly compared for equality to recognise an exact set of pieces, so they have to
// agree with the piece values behind the material fields; a mismatch would silently switch
// patterns off. The pair is 2 * 315 = 630, rook and bishop 510 + 332 = 842.
constexpr int KnightPairMaterial = 630;
constexpr int RookAndBishopMaterial = 842;
constexpr int RookMaterial = 510;
constexpr int KnightMaterial = 315;
constexpr int BishopMaterial = 332;
constexpr int QueenMaterial = 960;
// Two bishops against a knight: 2 * 332 - 315 = 349.
constexpr int BishopPairOverKnight = 349;

constexpr int PawnEndingWin = 550;
constexpr int BlockedPawnEndingWin = 500;
constexpr int RookBeatsPawn = 200;
constexpr int PassersOutrunPiece = 460;

// Which side, if any, a bitbase verdict made a winner: the pawn endings then
// pull the winning king forward.
int winningKingTerm(int score, int whiteKing, int blackKing) {
    // Black's term equals -4 * (9 - RankOf), the mirror of White's: a white king with RankOf 7
    // adds 28, a black king with RankOf 2 subtracts 28. A score of 0 names no winner and stays 0.
    if (score > 0) return score + 4 * RankOf[whiteKing];
    if (score < 0) return score + 4 * RankOf[blackKing] - 36;
    return score;
}

inline bool whiteToMove(const Position& p) { return p.sideToMove == White; }

inline bool lightSquare(int square) { return ColourOf[square] == LightSquare; }

template <int Side>
int firstBishop(const Position& p) { return firstPresent(Colour<Side>::pieces(p), FirstBishopSlot, SecondBishopSlot); }

template <int Side>
int nonPawn(const Position& p) { return nonPawnMaterial(Colour<Side>::material(p), Colour<Side>::pawnCount(p)); }

// The square of the side's only pawn (EmptySlot when it has none).
template <int Side>
int onlyPawn(const Position& p) {
    // Reading the board through the slot passes over empty slots, whose square 1 is a border cell,
    // and over promoted pieces still held in a pawn slot. With several pawns the first in slot
    // order is returned.
    const uint8_t* pieces = Colour<Side>::pieces(p);
    for (int slot = FirstPawnSlot; slot <= LastPawnSlot; ++slot)
        if (p.board[pieces[slot]] == Colour<Side>::pawn) return pieces[slot];
    return EmptySlot;
}

// --- Pawn endings -----------------------------------------------------------

// A drawn verdict settles the ending; a won one adds the win to the score.
// Without a verdict the score stays. Either way the winning king is pulled
// forward, unless the table does not speak for the position at all (NoProbe):
// then the heuristics alone score it.
bool applyPawnVerdict(int verdict, int& score, int win, int whiteKing, int blackKing) {
    // Here a bit of 1 means a draw and 0 a win for the pawn side; win already carries that side's
    // sign. With score 40, win -550 and a black king of RankOf 3, a won verdict gives -510 and the
    // king term makes it -534.
    if (verdict == NoProbe) return false;
    if (verdict == 1) {
        score = 0;
        return true;
    }
    if (verdict == 0) score += win;
    score = winningKingTerm(score, whiteKing, blackKing);
    return false;
}

// The single pawn of the side has an enemy pawn directly in front of it.
template <int Side>
bool singlePawnBlocked(const Position& p) {
    const int pawn = onlyPawn<Side>(p);
    // The presence test has to come first: EmptySlot is 1, and White's forward step of -10 from
    // there would index before the board.
    return present(pawn) && p.board[pawn + Colour<Side>::forward] == Colour<Colour<Side>::enemy>::pawn;
}

// The bitbases of the pawn endings; true when the ending is settled.
bool probePawnEnding(const Position& p, int& score, int whiteKing, int blackKing) {
    // Chooses the table by pawn counts. True is returned just for draws, with the score set to 0;
    // a win changes the score and returns false, so that evaluatePawnEnding goes on adding its
    // other terms.
    const int whitePawns = p.whitePawnCount, blackPawns = p.blackPawnCount;
    if (whitePawns + blackPawns == 1) {
        const int sign = whitePawns ? 1 : -1;
        return applyPawnVerdict(probeKpk(p), score, sign * PawnEndingWin, whiteKing, blackKing);
    }
    if (whitePawns == 1 && blackPawns == 1) {
        // In this table 1 means that the probing side wins, the reverse of the other pawn tables,
        // so a draw takes two probes: White does not win and neither does Black.
        const int white = probeKpkp(p, White);
        // One test covers both probes, because NoProbe depends on the table and the position and
        // not on the probing side.
        if (white == NoProbe) return false;
        if (white == 1) {
            score = winningKingTerm(score + PawnEndingWin, whiteKing, blackKing);
            return false;
        }
        const int black = probeKpkp(p, Black);
        if (black == 0) {   // neither side wins
            score = 0;
            return true;
        }
        if (black == 1) score = -PawnEndingWin;   // the static part is not kept on this side
        score = winningKingTerm(score, whiteKing, blackKing);
        return false;
    }
    // One pawn each has already returned above, so both pawns belong to the same side and a
    // nonzero white count is enough to find the sign.
    if (whitePawns + blackPawns == 2) {
        const int sign = whitePawns ? 1 : -1;
        return applyPawnVerdict(probeKppk(p), score, sign * PawnEndingWin, whiteKing, blackKing);
    }
    // The table holds just set-ups with the single pawn blocked. Testing that first leaves the
    // score of other two-against-one endings untouched; a NoVerdict from the probe would still
    // have added the king term.
    if ((whitePawns == 2 && blackPawns == 1 && singlePawnBlocked<Black>(p)) ||
        (whitePawns == 1 && blackPawns == 2 && singlePawnBlocked<White>(p))) {
        const int sign = whitePawns == 2 ? 1 : -1;
        return applyPawnVerdict(probeKppkp(p), score, sign * BlockedPawnEndingWin, whiteKing, blackKing);
    }
    return false;
}

// +1 when the white king stands off the pawns' span and the black king is
// nearer to it, -1 for the mirror, 0 when neither or both.
int kingOffSpan(const Position& p, int whiteKing, int blackKing, const PawnHashEntry& entry) {
    const int lo = entry.minFile, hi = entry.maxFile;
    const int wf = FileOf[whiteKing], bf = FileOf[blackKing];
    // The tempo counts against the side whose king is supposed to be nearer, so that king has to
    // win the comparison even after the other side's move.
    const int t = whiteToMove(p) ? 1 : 0;
    int v = 0;
    // With lo = 4, the white king on file 1 and the black king on file 6, the distances are 3 and
    // 2. Black to move gives 2 < 3 and v = 1; White to move gives 3 < 3 and no point. Callers
    // treat 1 as bad for White.
    if (wf + 1 < lo && absoluteValue(bf - lo) + t < absoluteValue(wf - lo)) v = 1;
    else if (hi < wf - 1 && absoluteValue(bf - hi) + t < absoluteValue(wf - hi)) v = 1;
    if (bf + 1 < lo && absoluteValue(wf - lo) - t + 1 < absoluteValue(bf - lo)) v -= 1;
    else if (hi < bf - 1 && absoluteValue(wf - hi) - t + 1 < absoluteValue(bf - hi)) v -= 1;
    return v;
}

// Side is ahead with all its pawns on a rook file (or none): a defending king
// in the corner zone in front of them draws, one near it halves the score.
// Returns true when the ending is a draw.
template <int Side>
bool rookPawnDraw(int& score, int ownKing, int enemyKing, const PawnHashEntry& entry) {
    constexpr int cornerA = relativeSquare<Side>(A8), cornerH = relativeSquare<Side>(H8);
    const uint16_t allOnA = Side == White ? WhiteAllOnA : BlackAllOnA;
    const uint16_t allOnH = Side == White ? WhiteAllOnH : BlackAllOnH;
    const int half = score >> 1;
    if (entry.flags & allOnA) {
        // The draw test precedes the halving because the caller then returns 0 whatever the score
        // holds.
        if (RookPawnCorner[enemyKing] == RookPawnCorner[cornerA]) return true;
        // The defender may be one king step further from the corner than the attacker: distances 4
        // and 3 still halve the score.
        if (kingDistance(enemyKing, cornerA) <= kingDistance(ownKing, cornerA) + 1) score = half;
    }
    if (entry.flags & allOnH) {
        if (RookPawnCorner[enemyKing] == RookPawnCorner[cornerH]) return true;
        if (kingDistance(enemyKing, cornerH) <= kingDistance(ownKing, cornerH) + 1) score >>= 1;
    }
    return false;
}

// --- Pawn race ----------------------------------------------------------------

// Moves the side's fastest unstoppable passer needs (10 when none).
template <int Side>
int fastestUnstoppable(const Position& p, int ownKing, int enemyKing, const uint8_t* passers) {
    using C = Colour<Side>;
    // One tempo is charged when the enemy moves first. The passer list ends at a zero entry or at
    // MaxRecordedPassers, and with an empty list the result stays 10, which pawnRace treats as no
    // runner.
    const int t = p.sideToMove == C::enemy ? 1 : 0;
    int best = 10;
    int firstMoves = 0, firstFile = 0, lastMoves = 0, lastFile = 0;
    int i = 0;
    for (; i < MaxRecordedPassers && passers[i]; ++i) {
        const int pawn = passers[i];
        const int rank = relativeRankOf<Side>(pawn), file = FileOf[pawn];
        int m = 8 - rank;
        // A pawn on its 2nd rank needs 5 moves thanks to the double step, the same as one on its
        // 3rd; from the 4th rank on, 8 - rank is exact.
        if (m > 4) m = 5;
        const int cappedMoves = m;
        const int queening = pawn + C::forward * (8 - rank);
        const int enemyDistance = kingDistance(enemyKing, queening), ownDistance = kingDistance(ownKing, queening);
        if (FileOf[ownKing] == file && relativeRankOf<Side>(ownKing) > rank) m += 1;   // own king in the way
        // m equals 9 - rank when the own king has just added a move by standing ahead of the pawn.
        // On a rook file that king has little room to step aside, so the escort cases below are
        // withheld.
        const bool kingNotStuck = (FileOf[ownKing] != 1 && FileOf[ownKing] != 8) || m != 9 - rank;
        // The first test is the rule of the square: a pawn on its 5th rank needs 3 moves, so with
        // a king 4 steps from the queening square it runs through when its side moves, but not
        // when the enemy does (3 + 1 < 4 fails). The other cases rely on the own king guarding the
        // queening square.
        if (m + t < enemyDistance ||
            (kingNotStuck && ((ownDistance == 1 && m < 4) ||
                              (m < 3 && ownDistance < 3 &&
                               (enemyDistance > 1 || (enemyDistance == 1 && m == 1 && t == 0))))))
            if (m < best) best = m;
        if (i == 0) { firstMoves = cappedMoves; firstFile = file; }
        lastMoves = m;
        lastFile = file;
    }
    if (i > 0) {
        // Two passers too far apart for one king to stop both.
        if (lastMoves != firstMoves) {
            // The slower of the first and last passer sets the pace, and unequal paces widen the
            // file gap by one if the pawn side moves. Files 1 and 7 with 4 moves each give 4 < 6,
            // so best can drop to 4. A lone passer has a gap of at most 1 and never gains here.
            if (lastMoves > firstMoves) firstMoves = lastMoves;
            if (firstMoves > 0) lastFile = lastFile - t + 1;
        }
        if (firstMoves < lastFile - firstFile && firstMoves < best) best = firstMoves;
    }
    return best;
}

// --- Few pieces ---------------------------------------------------------------

// Exactly one pawn against exactly one piece of the given value.
template <int Side>
bool pawnAgainstPiece(const Position& p, int pieceValue) {
    using C = Colour<Side>;
    using E = Colour<C::enemy>;
    // The piece side has no pawns, so its whole material is the one piece and equality identifies
    // it.
    return C::pieceCount(p) == 0 && C::pawnCount(p) == 1 && E::pieceCount(p) == 1 && E::pawnCount(p) == 0 &&
           E::material(p) == pieceValue;
}

// The pawn side's verdicts against a rook or a queen; true when they settle the score.
bool probePawnAgainstPiece(const Position& p, int staticScore, int& result) {
    // sign is that of the pawn side, so the rook's bonus is subtracted: a static -300 with a white
    // pawn becomes -500 when the rook wins.
    const int sign = pawnAgainstPiece<White>(p, RookMaterial) ? 1 : pawnAgainstPiece<Black>(p, RookMaterial) ? -1 : 0;
    if (sign) {
        const int verdict = probeKpkr(p);
        // NoProbe falls through to the heuristics with result unset; the caller may read it just
        // when true is returned. NoVerdict, by contrast, settles on the plain static score.
        if (verdict != NoProbe) {
            if (verdict == 1) result = 0;
            else if (verdict == 0 || verdict == RookSideWins) result = staticScore - sign * RookBeatsPawn;
            else result = staticScore;
            return true;
        }
    }
    if (pawnAgainstPiece<White>(p, QueenMaterial) || pawnAgainstPiece<Black>(p, QueenMaterial)) {
        const int verdict = probeKpkq(p);
        if (verdict != NoProbe) {
            // A held ending keeps about 3/64 of the score instead of 0: -700 becomes -22 - 11 =
            // -33, as right shifts of negative values round downwards.
            result = verdict == 1 ? (staticScore >> 5) + (staticScore >> 6) : staticScore;
            return true;
        }
    }
    return false;
}

// Rook pawns with no bishop or one that cannot cover the queening corner.
// Side is the side ahead; true when the ending is a draw.
template <int Side, int CornerSquare>
bool wrongBishopDraw(const Position& p, int& score, int ownKing, int enemyKing, uint16_t allOnFlag,
                     const PawnHashEntry& entry) {
    constexpr int corner = relativeSquare<Side>(CornerSquare);
    const int bishop = firstBishop<Side>(p);
    // The side has no winning help when it has no pieces at all, or when its first bishop runs on
    // the colour opposite to the queening corner. Both corners are tried by the caller, and the
    // flag decides whether this one applies.
    const bool noHelp = Colour<Side>::pieceCount(p) == 0 ||
                        (present(bishop) && ColourOf[bishop] != ColourOf[corner]);
    if (!noHelp || !(entry.flags & allOnFlag)) return false;
    if (RookPawnCorner[enemyKing] == RookPawnCorner[corner]) return true;
    // Unlike rookPawnDraw, the defender gets no extra step here: its king must be at least as near
    // to the corner as the attacker's.
    if (kingDistance(ownKing, corner) >= kingDistance(enemyKing, corner)) score >>= 1;
    return false;
}

template <int Side>
int kingNearOwnPawns(const uint8_t* board, int king) {
    using C = Colour<Side>;
    // Rewards a king standing ahead of or beside pawns, by 8 for the file and 8 for each flank, 24
    // at most. The border cells make the offsets valid for kings on the edge.
    constexpr int back = backward<Side>;
    int bonus = 0;
    if (board[king + 2 * back] == C::pawn) bonus += 8;
    if (board[king + back + 1] == C::pawn || isPawn(board[king + 1])) bonus += 8;
    if (board[king + back - 1] == C::pawn || isPawn(board[king - 1])) bonus += 8;
    return scoreSign<Side> * bonus;
}

// Side's passers against the enemy's single piece.
template <int Side>
int passersAgainstPiece(const Position& p, const uint8_t* passers, int ownKing, int enemyKing, int enemyNonPawn) {
    using C = Colour<Side>;
    constexpr int sign = scoreSign<Side>;
    constexpr int back = backward<Side>;
    const uint8_t* board = p.board;
    const int t = p.sideToMove == C::enemy ? 1 : 0;
    const int rook = firstPresent(C::pieces(p), QueensideRookSlot, KingsideRookSlot);
    int score = 0;
    for (int i = 0; i < MaxRecordedPassers && passers[i]; ++i) {
        const int pawn = passers[i];
        const int rank = relativeRankOf<Side>(pawn);
        if (isBlockader<C::enemy>(board[pawn + C::forward])) score -= sign * BlockadePenalty[rank];

        if (rank > 5 && (enemyNonPawn == RookMaterial || enemyNonPawn == KnightMaterial)) {
            // A second pawn on the next file near promotion: two passers the piece cannot hold.
            const int queening = pawn + C::forward * (8 - rank);
            // Looks at the next higher file alone, so a pair is found from its lower-file pawn.
            // The neighbour may stand on the 7th rank, or on the 6th with a free square before it.
            const int beside = queening + back + 1;
            if (board[beside] == C::pawn || (board[beside] == Empty && board[queening + 2 * back + 1] == C::pawn)) {
                // The enemy king is measured to the nearer of the two queening squares, and e
                // counts the moves needed there. With White to move, pawns f7 and g6 and the black
                // king on d8: target f8, e = 1, distance 2, so 1 < 2 earns the bonus; with Black
                // to move 2 < 2 does not.
                const int target = FileOf[enemyKing] <= FileOf[queening] ? queening : queening + 1;
                const int e = rank == 7 && board[pawn + 1] == C::pawn ? 0 : board[target + back] == C::pawn ? 1 : 2;
                if (e + t < kingDistance(target, enemyKing)) score += sign * PassersOutrunPiece;
            }
        }

        const int fileGap = fileDistance(enemyKing, pawn);
        // Positive when the enemy king has fallen behind the pawn. A king ahead of it gives a
        // negative gap, so the file gap alone then sets d, which keeps the table index from going
        // below 0.
        const int rankGap = rank - relativeRankOf<Side>(enemyKing);
        const int d = fileGap > rankGap ? fileGap : rankGap;
        const bool escorted = rank >= 5 && relativeRankOf<Side>(ownKing) >= rank - 1 && fileDistance(pawn, ownKing) <= 1;
        if (escorted) {
            // On rank 6 against a rook the value is 2 * 95 = 190: paid in full from d = 3, as 95
            // at d = 2, and not at all when the enemy king is closer.
            int v = EscortedPasserVsPiece[rank];
            if (enemyNonPawn == RookMaterial) v *= 2;
            if (d >= 3) score += sign * v;
            else if (d == 2) score += sign * (v >> 1);
        } else {
            score += sign * PasserKingDistanceBonus[d];
        }

        const int direction = DirectionTable[pawn][rook];
        if (direction == C::forward) score += sign * 14;        // rook behind its passer
        else if (direction == -C::forward) score -= sign * 6;   // rook in front of it
    }
    return score;
}

// Material patterns for the side facing the enemy's single piece (or none).
template <int Side>
int pieceMatchups(const Position& p, const PawnHashEntry& entry, int ownNonPawn, int enemyNonPawn) {
    constexpr bool white = Side == White;
    const uint16_t ownOutside2 = white ? WhiteOutside2 : BlackOutside2;
    const uint16_t ownOutside3 = white ? WhiteOutside3 : BlackOutside3;
    const uint16_t enemyOutside2 = white ? BlackOutside2 : WhiteOutside2;
    const bool manyPawns = Colour<Side>::pawnCount(p) > 1;
    // An outside passer counts when the enemy lacks the stronger Outside2 flag and the side has
    // another pawn to win with. Both tests look at the enemy's Outside2, so an enemy Outside3
    // alone does not cancel the bonus.
    const bool outside2 = (entry.flags & ownOutside2) && !(entry.flags & enemyOutside2) && manyPawns;
    const bool outside3 = (entry.flags & ownOutside3) && !(entry.flags & enemyOutside2) && manyPawns;
    int bonus = 0;
    if (enemyNonPawn == KnightMaterial) {
        if (ownNonPawn == RookMaterial) bonus += 42;
        if (outside2) bonus += 40;
    } else if (enemyNonPawn == BishopMaterial) {
        if (ownNonPawn == RookMaterial) bonus += 30;
        if (outside3) bonus += 24;
    } else if (outside3) {
        bonus += 38;
    }
    return scoreSign<Side> * bonus;
}

// Side is ahead but has no pawns: a minor cannot win, a rook against a minor hardly.
template <int Side>
void aheadWithoutPawns(const Position& p, int& score, int ownNonPawn) {
    using C = Colour<Side>;
    using E = Colour<C::enemy>;
    if (C::pawnCount(p) != 0) return;
    // A side with less than a rook gets minus the enemy's pawn count: White with a bishop against
    // two pawns scores -2, and 0 if there are no pawns. This replaces the score, so it has to run
    // after the other terms.
    if (ownNonPawn < RookMaterial) score = -scoreSign<Side> * E::pawnCount(p);
    else if (ownNonPawn == RookMaterial && E::minorCount(p) == 1) score >>= 2;
}

// Opposite-coloured bishops: the side with two pawns against at most one,
// whose bishop or the defending king holds them.
template <int Side>
bool oppositeBishopsFortress(const PawnHashEntry& entry, int ownBishop, int enemyKing, int enemyPawns) {
    constexpr int cornerA = relativeSquare<Side>(A8), cornerH = relativeSquare<Side>(H8);
    // With no enemy pawns the file span belongs to the two pawns of the side ahead. One of them on
    // a rook file, a bishop that misses its corner and a king in that corner zone are enough.
    if (enemyPawns == 0 &&
        ((ColourOf[ownBishop] != ColourOf[cornerA] && entry.minFile == 1 && RookPawnCorner[enemyKing] == RookPawnCorner[cornerA]) ||
         (entry.maxFile == 8 && RookPawnCorner[enemyKing] == RookPawnCorner[cornerH] && ColourOf[ownBishop] != ColourOf[cornerH])))
        return true;
    return false;
}

template <int Side>
bool kingBlocksNarrowSpan(const PawnHashEntry& entry, int enemyKing) {
    // The pawns spread over at most three files and the defending king stands on one of them,
    // within the last three ranks before promotion.
    return entry.maxFile - entry.minFile < 3 && FileOf[enemyKing] >= entry.minFile &&
           FileOf[enemyKing] <= entry.maxFile && relativeRankOf<Side>(enemyKing) >= 6;
}

int oppositeBishops(const Position& p, int score, int whiteKing, int blackKing, const PawnHashEntry& entry) {
    const int whiteBishop = firstBishop<White>(p), blackBishop = firstBishop<Black>(p);
    const int whitePawns = p.whitePawnCount, blackPawns = p.blackPawnCount;
    int s = score;
    if (whitePawns == 2 && blackPawns <= 1) {
        if (oppositeBishopsFortress<White>(entry, whiteBishop, blackKing, blackPawns)) s = score >> 4;
        else if (kingBlocksNarrowSpan<White>(entry, blackKing)) s = score >> 4;
    } else if (blackPawns == 2 && whitePawns <= 1) {
        if (oppositeBishopsFortress<Black>(entry, blackBishop, whiteKing, whitePawns)) s = score >> 4;
        else if (kingBlocksNarrowSpan<Black>(entry, whiteKing)) s = score >> 4;
    }
    const int pawns = whitePawns + blackPawns;
    // The scalings stack on the sixteenth taken above. A score of 320 gives 20 with one pawn and
    // 20 + 80 + 40 = 140 with level pawns, but at two against one with a blocking king it is first
    // 20 and then 1 + 5 + 2 = 8.
    if (pawns == 1) return s >> 4;
    if (absoluteValue(whitePawns - blackPawns) < 2) return (s >> 4) + (s >> 2) + (s >> 3);
    if (pawns > 2) return (s >> 2) + (s >> 1);
    // Reached with two pawns against none: the full score, or the sixteenth if the pawns are held.
    return s;
}

// A lone pawn against equal piece material: the defending king in front of it
// draws; a rook pawn with the king near it halves against a rook.
template <int Side>
bool lonePawnDraw(const Position& p, int& score, int enemyKing, int ownNonPawn, const PawnHashEntry& entry) {
    const uint8_t* passers = Side == White ? entry.whitePassers : entry.blackPassers;
    const int pawn = onlyPawn<Side>(p);
    const int rank = relativeRankOf<Side>(pawn);
    // The score becomes 1 or -1 instead of 0, so the pawn side still counts as slightly ahead. The
    // pawn must be a recorded passer with the enemy king further up its file.
    if (passers[0] == pawn && FileOf[enemyKing] == FileOf[pawn] && relativeRankOf<Side>(enemyKing) > rank) {
        score = scoreSign<Side>;
        return true;
    }
    if (ownNonPawn == RookMaterial && (FileOf[pawn] == 1 || FileOf[pawn] == 8) &&
        relativeRankOf<Side>(enemyKing) >= rank - 1 && fileDistance(enemyKing, pawn) <= 3)
        score >>= 1;
    return false;
}

// --- Pawnless endings and sides without pawns -----------------------------------

// Side has pieces, the enemy only its king: drive the king to the edge, or
// for bishop and knight to a corner of the bishop's colour.
template <int Side>
int mateBareKing(const Position& p, int ownKing, int enemyKing, int score) {
    using C = Colour<Side>;
    constexpr int sign = scoreSign<Side>;
    if (C::pieceCount(p) == 2 && C::minorCount(p) == 2) {
        if (C::material(p) == KnightPairMaterial) return sign;   // two knights cannot force mate
        // Two bishops take this path too; the second slot is then the one whose colour picks the
        // corners.
        const int bishop = firstPresent(C::pieces(p), SecondBishopSlot, FirstBishopSlot);
        // The table peaks at a8 and h1, which are light squares. For a dark bishop the king's
        // square is reflected so that the dark corners read those same peaks: a king there gives 3
        // * 72 + 50 = 266.
        const int corner = lightSquare(bishop) ? enemyKing : relativeSquare<Black>(enemyKing);
        score += sign * (3 * BishopMateTable[corner] + 50);
    } else {
        // From 300 for a king in the centre to 300 + 2 * 45 = 390 in a corner. The last term then
        // takes 8 for each step between the kings, which draws the attacking king in.
        score += sign * (300 - 2 * EdgeTable[enemyKing]);
    }
    return score - sign * 8 * kingDistance(ownKing, enemyKing);
}

// Side is ahead (or level) without pawns on either side: too little extra
// material to win scales the score down.
template <int Side>
int scalePawnlessLead(const Position& p, int score) {
    using C = Colour<Side>;
    using E = Colour<C::enemy>;
    constexpr int sign = scoreSign<Side>;
    const int lead = sign * p.materialBalance;
    if (C::material(p) == KnightPairMaterial) return sign;
    // One extra minor and a lead below 400 seldom win. Rook and bishop against rook leads by 332
    // and keeps a quarter; rook and knight against rook (material 825, lead 315) matches none of
    // the quarter cases and keeps an eighth.
    if (C::pieceCount(p) == E::pieceCount(p) + 1 && C::minorCount(p) == E::minorCount(p) + 1 && lead < 400) {
        if (C::pieceCount(p) > 2) score >>= 1;
        else if (C::material(p) == RookAndBishopMaterial || C::material(p) > QueenMaterial || lead == BishopPairOverKnight)
            score >>= 2;
        else score >>= 3;
    }
    if (C::material(p) == RookMaterial && E::pieceCount(p) == 1) {
        if (E::material(p) == KnightMaterial) {
            // Rook against knight: a knight far from its king is in danger.
            const int knight = firstPresent(E::pieces(p), FirstKnightSlot, SecondKnightSlot);
            return (score + sign * 16 * kingDistance(E::kingSquare(p), knight)) >> 2;
        }
        // The rook faces a single piece other than a knight: 3/16 of the score remains.
        return (score >> 4) + (score >> 3);
    }
    return score;
}

template <int Side>
bool scaleWithoutPawns(const Position& p, int& score) {
    using C = Colour<Side>;
    using E = Colour<C::enemy>;
    constexpr int sign = scoreSign<Side>;
    // Less than 400 is at most one minor piece, which cannot win alone. The enemy's pawn count
    // then becomes a small score in its favour.
    if (C::material(p) < 400) {
        score = -sign * E::pawnCount(p);
        return true;
    }
    if (C::material(p) == KnightPairMaterial) {
        score >>= 3;
        return true;
    }
    // Enemy pawns are added back at 100 each, so that they do not hide how large the lead in
    // pieces is. True tells the caller that the score was rewritten; otherwise it is left as it
    // came.
    if (C::pieceCount(p) == E::pieceCount(p) + 1 && C::minorCount(p) == E::minorCount(p) + 1 &&
        sign * p.materialBalance + 100 * E::pawnCount(p) < 400) {
        if (C::pieceCount(p) >= 3) score >>= 1;
        else if (C::material(p) == RookAndBishopMaterial) score >>= 2;
        else score >>= 3;
        return true;
    }
    return false;
}

}  // namespace

int evaluatePawnlessEnding(const Position& p, int whiteKing, int blackKing, int score) {
    const int mb = p.materialBalance;
    const int whitePieces = p.whitePieceCount, blackPieces = p.blackPieceCount;
    // A side not behind in material whose whole force is at most one minor cannot win, and the
    // other side has no lead to win with. A lone bishop against a bare king therefore gives 0, as
    // do bare kings.
    if (mb <= 0 && blackPieces <= 1 && blackPieces == p.blackMinorCount) return 0;
    if (mb >= 0 && whitePieces <= 1 && whitePieces == p.whiteMinorCount) return 0;

    // The draw tests have to come first: they leave mateBareKing just winners with more than a
    // single minor.
    if (blackPieces == 0) return mateBareKing<White>(p, whiteKing, blackKing, score);
    if (whitePieces == 0) return mateBareKing<Black>(p, blackKing, whiteKing, score);

    if (mb > 40 || mb < -40) {
        // The stronger side wants the kings close, so 16 points for each step of distance go
        // against it. King centralisation is weighted one and a half times.
        const int closeness = 16 * kingDistance(whiteKing, blackKing);
        score += mb > 40 ? -closeness : closeness;
        score += KingCentre[whiteKing] + (KingCentre[whiteKing] >> 1) - KingCentre[blackKing] - (KingCentre[blackKing] >> 1);
    }
    // The sign of the score picks the side, not the material balance, so the lead seen by
    // scalePawnlessLead can be negative and then also passes its below-400 test.
    if (score <= 0) return scalePawnlessLead<Black>(p, score);
    return scalePawnlessLead<White>(p, score);
}

int pawnRace(const Position& p, int& score, int whiteKing, int blackKing, const PawnHashEntry& entry) {
    // Runners are sought for a side whose enemy has no pieces; otherwise the count is 10, too slow
    // to win the race.
    const int bestWhite = p.blackPieceCount == 0 ? fastestUnstoppable<White>(p, whiteKing, blackKing, entry.whitePassers) : 10;
    const int bestBlack = p.whitePieceCount == 0 ? fastestUnstoppable<Black>(p, blackKing, whiteKing, entry.blackPassers) : 10;
    const int toMove = whiteToMove(p) ? 0 : 1;
    // Counts plies to promotion, and a lead of one ply is not enough. With White to move, 3 moves
    // against 4 give 6 and 9, so 6 < 8 wins; 3 against 3 give 6 and 7, and 6 < 6 decides nothing.
    const int whitePlies = 2 * bestWhite + toMove, blackPlies = 2 * bestBlack + 1 - toMove;
    if (whitePlies < blackPlies - 1) {
        score += RaceBonus;
        return WhiteWinsRace;
    }
    if (blackPlies < whitePlies - 1) {
        score -= RaceBonus;
        return BlackWinsRace;
    }
    return NoRaceDecision;
}

int evaluatePawnEnding(const Position& p, int score, int whiteKing, int blackKing, const PawnHashEntry& entry) {
    int s = score + entry.endgamePawns + (entry.connectedPassers >> 2) + (entry.structureScore >> 1) +
            (entry.structureScore >> 2);
    // This returns for drawn verdicts with s at 0. A won verdict has already been added to s and
    // goes through the terms below.
    if (probePawnEnding(p, s, whiteKing, blackKing)) return s;

    if (p.blackPawnCount == 0) s += 100;
    s += (KingCentre[whiteKing] - KingCentre[blackKing]) >> 2;
    if (p.whitePawnCount == 0) s -= 100;
    // A decided race ends the evaluation, as outside passers and corner draws would come too late
    // to matter.
    if (pawnRace(p, s, whiteKing, blackKing, entry) != NoRaceDecision) return s;

    const bool whiteOutside = entry.flags & WhiteOutside2, blackOutside = entry.flags & BlackOutside2;
    if (whiteOutside && !blackOutside) {
        s += 110;
    } else if (blackOutside && !whiteOutside) {
        s -= 110;
    } else {
        const int v = kingOffSpan(p, whiteKing, blackKing, entry);
        if (v == 1) s -= 100;
        else if (v == -1) s += 100;
        else if (p.whitePawnCount > p.blackPawnCount) s += 25;
        else if (p.blackPawnCount > p.whitePawnCount) s -= 25;
    }
    // Runs last because it acts for the side that is ahead after all the other terms.
    const bool drawn = s > 0 ? rookPawnDraw<White>(s, whiteKing, blackKing, entry)
                             : rookPawnDraw<Black>(s, blackKing, whiteKing, entry);
    if (drawn) return 0;
    return s;
}

int evaluateFewPiecesEnding(const Position& p, int score, int whiteKing, int blackKing, const PawnHashEntry& entry,
                            int whiteNonPawn, int blackNonPawn) {
    const int whitePawns = p.whitePawnCount, blackPawns = p.blackPawnCount;
    const int whitePieces = p.whitePieceCount, blackPieces = p.blackPieceCount;
    int kingTerm = KingCentre[whiteKing] - KingCentre[blackKing];
    if (whitePawns + blackPawns < 7) kingTerm >>= 1;
    int s = score + entry.endgamePawns + entry.connectedPassers + kingTerm;

    int settled;
    // Runs before the piece terms, so a table answer rests on the static sum s alone; settled is
    // read just when the probe returned true.
    if (probePawnAgainstPiece(p, s, settled)) return settled;

    if (s > 0) {
        if (wrongBishopDraw<White, A8>(p, s, whiteKing, blackKing, WhiteAllOnA, entry)) return 0;
        if (wrongBishopDraw<White, H8>(p, s, whiteKing, blackKing, WhiteAllOnH, entry)) return 0;
    } else if (s < 0) {
        if (wrongBishopDraw<Black, A8>(p, s, blackKing, whiteKing, BlackAllOnA, entry)) return 0;
        if (wrongBishopDraw<Black, H8>(p, s, blackKing, whiteKing, BlackAllOnH, entry)) return 0;
    }

    s += kingNearOwnPawns<White>(p.board, whiteKing) + kingNearOwnPawns<Black>(p.board, blackKing);

    // The enemy must have exactly one piece, since its non-pawn material is passed on as that
    // piece's value.
    if (whitePieces == 1 && blackPawns > 0)
        s += passersAgainstPiece<Black>(p, entry.blackPassers, blackKing, whiteKing, whiteNonPawn);
    if (blackPieces == 1 && whitePawns > 0)
        s += passersAgainstPiece<White>(p, entry.whitePassers, whiteKing, blackKing, blackNonPawn);

    const int v = kingOffSpan(p, whiteKing, blackKing, entry);
    if (v == 1) s -= 40;
    else if (v == -1) s += 40;

    s += pieceMatchups<White>(p, entry, whiteNonPawn, blackNonPawn);
    s += pieceMatchups<Black>(p, entry, blackNonPawn, whiteNonPawn);

    const int whiteBishop = firstBishop<White>(p), blackBishop = firstBishop<Black>(p);
    if (present(whiteBishop) && present(blackBishop) && ColourOf[whiteBishop] != ColourOf[blackBishop])
        s = oppositeBishops(p, s, whiteKing, blackKing, entry);

    // The margin of 50 lets bishop against knight (17 apart) count as equal.
    if (absoluteValue(whiteNonPawn - blackNonPawn) < 50) {
        if (whiteNonPawn == QueenMaterial) {
            const int pawns = whitePawns + blackPawns;
            // Queen endings keep 5/8 of the score below 4 pawns, 3/4 below 8 and 7/8 from there
            // on: 160 becomes 100, 120 or 140.
            if (pawns < 4) s = (s >> 3) + (s >> 1);
            else if (pawns < 8) s = (s >> 2) + (s >> 1);
            else s = (s >> 3) + (s >> 1) + (s >> 2);
        }
        if (whitePawns == 1 && blackPawns == 0) lonePawnDraw<White>(p, s, blackKing, whiteNonPawn, entry);
        else if (blackPawns == 1 && whitePawns == 0) lonePawnDraw<Black>(p, s, whiteKing, blackNonPawn, entry);
    }

    if (blackPieces == 0 && blackPawns == 0) s += 100;
    if (whitePieces == 0 && whitePawns == 0) s -= 100;
    // The verdict is ignored here; the race acts through the bonus it adds to s.
    if (whitePieces == 0 || blackPieces == 0) pawnRace(p, s, whiteKing, blackKing, entry);

    if (s > 0) aheadWithoutPawns<White>(p, s, whiteNonPawn);
    else if (s < 0) aheadWithoutPawns<Black>(p, s, blackNonPawn);
    return s;
}

bool scaleWhiteWithoutPawns(const Position& p, int& score) { return scaleWithoutPawns<White>(p, score); }
bool scaleBlackWithoutPawns(const Position& p, int& score) { return scaleWithoutPawns<Black>(p, score); }
