#include "search/quiesce.h"

#include <algorithm>

#include "board/attacks.h"
#include "board/colour.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/tables.h"
#include "search/gives_check.h"
#include "search/node_state.h"
#include "search/ordering.h"
#include "search/search_stack.h"

namespace {

constexpr int QuiescePlyLimit = 50;    // from here the stand-pat score is the answer
constexpr int FewEvasions = 3;         // fewer replies to a check are all searched
constexpr int DeltaMargin = 130;
constexpr int TwoPieceDeltaCap = 230;
constexpr int PawnValue = 100;
constexpr int MateValue = 9999;
constexpr int QueenPromotion = QueenType;

// Extra value of a pawn capture by the rank the pawn leaves, counted from the
// mover's side: from the 7th it promotes, from the 6th it reaches the 7th.
constexpr int PawnCaptureBonus[9] = {0, 0, 0, 0, 0, 0, 85, 860, 0};

template <int Side>
int captureValue(const Position& position, Move move) {
    const int victim = position.board[moveTo(move)];
    int value = PieceValue[victim & 7];   // 0 for an empty square
    const int from = moveFrom(move);
    if ((position.board[from] & 7) == PawnType) value += PawnCaptureBonus[Colour<Side>::relativeRank(RankOf[from])];
    return value;
}

// The pawn key after a capture or promotion, worked out before the move so
// that the child's pawn entry can be fetched early. Only a hint for the cache:
// a wrong guess costs a wasted fetch, never a different result.
template <int Side>
int32_t pawnKeyAfter(const Position& position, Move move) {
    using C = Colour<Side>;
    const uint32_t* own = Side == White ? WhitePawnKeys : BlackPawnKeys;
    const uint32_t* enemy = Side == White ? BlackPawnKeys : WhitePawnKeys;
    const int from = moveFrom(move), to = moveTo(move);
    uint32_t key = static_cast<uint32_t>(position.pawnKey);
    if (position.board[from] == C::pawn) {
        key += own[to] - own[from];
        if (to == position.epSquare) key -= enemy[to - C::forward];
    }
    if (position.board[to] == Colour<Side ^ 3>::pawn) key -= enemy[to];
    return static_cast<int32_t>(key);
}

template <int Side>
bool leavesKingAttacked(Position& position, Move move) {
    if (moveSlot(move) == KingSlot) return isAttacked(position, moveTo(move), Side) != 0;
    return exposesOwnKing(Side, position, move) != 0;
}

// The move followed by the child's line, except where the child is beyond the
// quiescence limit and keeps no line of its own.
void recordLine(int ply, Move move, int checkValue, const Position& position) {
    if (ply + 1 < QuiescePlyLimit) {
        updatePv(ply, move, 0, checkValue, position);
        return;
    }
    PvTable[ply].moves[0] = pvMoveWord(move, position.board[moveTo(move)] != Empty, checkValue);
    PvTable[ply].moves[1] = PvMarkerQuiescence;
    PvTable[ply].length = 2;
}

template <int Side>
int quiesceNode(int alpha, int beta, int ply);

// In check with one or two replies: every reply is searched, no stand pat.
template <int Side>
int evasionSearch(int alpha, int beta, int ply) {
    constexpr int Them = Side ^ 3;
    Position& position = SearchPosition;
    MoveList& list = PlyStack[ply].list;
    if (list.captureCount() + list.quietCount() == 0) {
        setPvMarker(ply, PvMarkerMate);
        return ply - MateValue;
    }
    saveNonBoard(ply, position);
    int best = alpha;
    int result = best;
    bool cut = false;
    forEachMove(list, [&](Move move) {
        if (cut) return;
        PlyStack[ply + 1].list.checkInfo() = givesCheck<Side>(position, move);
        uint32_t changed, prior;
        makeMove(position, move, changed, prior, QueenPromotion);
        const int score = -quiesceNode<Them>(-beta, -best, ply + 1);
        takeBack(ply, position, changed, prior);
        if (score >= beta) {
            result = beta;
            cut = true;
            return;
        }
        if (score > best) {
            best = score;
            result = best;
            recordLine(ply, move, 0, position);
        }
    });
    return result;
}

template <int Side>
int quiesceNode(int alpha, int beta, int ply) {
    using Them = Colour<Side ^ 3>;
    Position& position = SearchPosition;
    const int standPat =
        Side == White ? evaluatePosition(position, alpha, beta) : -evaluatePosition(position, -beta, -alpha);
    if (ply >= QuiescePlyLimit) return standPat;
    // No line until this node writes one: a bound returned without it must
    // not leave a stale line for the parent to copy.
    PvTable[ply].length = 0;

    MoveList& list = PlyStack[ply].list;
    const bool inCheck = list.checkInfo() != 0;
    if (inCheck) {
        generateEvasionsFor<Side>(position, list);
        if (list.captureCount() + list.quietCount() < FewEvasions) return evasionSearch<Side>(alpha, beta, ply);
        if (standPat >= beta) return standPat;
    } else {
        if (standPat >= beta) return standPat;
        generateCapturesFor<Side>(position, list);
    }

    setPvMarker(ply, PvMarkerQuiescence);
    int best = std::max(alpha, standPat);
    orderCaptures(list, position);
    saveNonBoard(ply, position);

    int margin = best - standPat - DeltaMargin;
    const int enemyPieces = Them::pieceCount(position);
    if (enemyPieces == 2) margin = std::min(margin, TwoPieceDeltaCap);
    else if (enemyPieces < 2) margin = 0;

    const int count = list.captureCount();
    for (int k = 1; k <= count; ++k) {
        const Move move = list.capture(k);
        countNode();
        const int value = captureValue<Side>(position, move);
        if (value == PawnValue && value < margin) continue;
        const int check = givesCheck<Side>(position, move);
        PlyStack[ply + 1].list.checkInfo() = check;
        if (check == 0 && value < margin) continue;
        if (!inCheck && leavesKingAttacked<Side>(position, move)) continue;
        // Only for a move that is made (most captures are passed over above),
        // and a guess at the next one, which comes while this one is searched.
        prefetchPawnEntry(pawnKeyAfter<Side>(position, move));
        if (k < count) prefetchPawnEntry(pawnKeyAfter<Side>(position, list.capture(k + 1)));
        uint32_t changed, prior;
        makeMove(position, move, changed, prior, QueenPromotion);
        const int score = -quiesceNode<Them::side>(-beta, -best, ply + 1);
        takeBack(ply, position, changed, prior);
        if (score >= beta) return score;
        if (score > best) {
            best = score;
            recordLine(ply, move, check, position);
        }
    }
    return best;
}

}  // namespace

int quiesce(int side, int alpha, int beta, int ply) {
    return side == White ? quiesceNode<White>(alpha, beta, ply) : quiesceNode<Black>(alpha, beta, ply);
}
