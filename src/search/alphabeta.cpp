#include "search/alphabeta.h"

#include <atomic>
#include <cstdlib>

#include "board/attacks.h"
#include "board/colour.h"
#include "board/gamerecord.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/tables.h"
#include "platform/clock.h"
#include "search/gives_check.h"
#include "search/limits.h"
#include "search/node_state.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/root_rules.h"
#include "search/search_hooks.h"
#include "search/search_stack.h"
#include "search/timeman.h"
#include "search/tt.h"

Position SavedState[PlyRecords];

namespace {

constexpr int MateValue = 9999;
constexpr int QuiesceMateBound = 9899;     // beyond this a quiet leaf cannot change the score
constexpr int RepetitionScaleBound = 9000;
constexpr int NullMoveMinMaterial = 500;   // non-pawn material of the side to move
constexpr int NullMoveEvalMargin = 210;
constexpr int NullMoveGate = 200;
constexpr int NullMoveDeepMaterial = 901;
constexpr int NullMoveMobilityMaterial = 1000;
constexpr int NullMoveMinMoves = 10;
constexpr int HorizonMaterialMargin = 350;
constexpr int HistoryMaxPly = 11;
constexpr int NoMaterialLimit = 400;       // each side below: no mating material
constexpr int TwoMinorsMaterial = 630;     // two knights (or one each) and nothing else
constexpr int ClassMateThreat = ClassKingTakesNearSacrifice;   // 30994: the mover threatens mate in one
constexpr int ExtensionUnit = 32;          // one ply in 32nds
constexpr int EarliestFailHighReport = 4;
constexpr int RootReportDepth = 6;
// Whatever the root asks for, below this ply every move goes to the
// quiescence search, so that every per-ply record stays inside its table.
constexpr int DeepestFullPly = 46;

// Min-max helpers: White raises scores, Black lowers them.
template <int Side>
constexpr bool better(int score, int than) {
    if constexpr (Side == White) return score > than;
    else return score < than;
}
template <int Side>
constexpr int worstScore() { return Side == White ? -NoScore : NoScore; }
// The score of Side being mated at ply.
template <int Side>
constexpr int matedAt(int ply) { return Side == White ? ply - MateValue : MateValue - ply; }

template <int Side>
int nonPawnMaterial(const Position& position) {
    using Us = Colour<Side>;
    return Us::material(position) - 100 * Us::pawnCount(position);
}

bool stopRequested() {
    if (stopRequest.load(std::memory_order_relaxed) > 0) return true;
    if (ponderState.load(std::memory_order_relaxed) == PonderMiss) return true;
    const uint32_t nodes = nodeCount.load(std::memory_order_relaxed);
    const int limit = nodeLimit.load(std::memory_order_relaxed);
    if (limit != 0 && nodes > static_cast<uint32_t>(limit) && iterationDepth.load(std::memory_order_relaxed) >= 2 &&
        analysisSearch.load(std::memory_order_relaxed) == 0)
        return true;
    return nodes > nextClockCheck && clockCheck() != 0;
}

void makeNullMove(Position& position) {
    position.sideToMove ^= 3;
    position.indexKey ^= sideIndexWord();
    position.lockKey ^= sideLockWord();
    position.epSquare ^= 128;   // keeps the null-move positions apart in the full index key
}

// The full index key of the position after an ordinary move (not castling),
// worked out before the move is made. Only a hint for fetching the child's
// bucket: a promotion, an en-passant capture, lost castling rights or a new
// en-passant square make it differ from the real key, which is checked after
// the move.
uint32_t foreseenChildKey(const Position& position, Move move) {
    const int from = moveFrom(move), to = moveTo(move);
    const int mover = position.board[from] & 0x0f, captured = position.board[to] & 0x0f;
    const uint32_t board = position.indexKey ^ sideIndexWord() ^ IndexKeys[from][mover] ^ IndexKeys[from][Empty] ^
                           IndexKeys[to][captured] ^ IndexKeys[to][mover];
    return board ^ castlingWord(position) ^ flatIndexKey(NoEpSquare);
}

template <int Side>
bool legalWithoutCheck(Position& position, Move move) {
    if (moveSlot(move) == KingSlot) return isAttacked(position, moveTo(move), Side) == 0;
    return exposesOwnKing(Side, position, move) == 0;
}

// The opponent's queen stands pinned against its king by one of Side's rooks
// (rank or file) or bishops (diagonal).
template <int Side>
bool enemyQueenPinned(const Position& position) {
    using Us = Colour<Side>;
    using Them = Colour<Us::enemy>;
    const int queen = Them::pieces(position)[QueenSlot];
    if (position.board[queen] != Them::queen) return false;
    const int king = Them::kingSquare(position);
    const int step = DirectionTable[queen][king];
    if (step == 0) return false;
    int square = king + step;
    while (position.board[square] == Empty) square += step;
    if (square != queen) return false;
    square += step;
    while (position.board[square] == Empty) square += step;
    const bool orthogonal = IsOrthogonal[step] != 0;
    return position.board[square] == (orthogonal ? Us::rook : Us::bishop);
}

// The command thread records the opponent's moves in the same history while
// a ponder search reads and extends it: every access is a relaxed atomic one.
uint32_t repetitionKeyAt(int ply) { return std::atomic_ref<uint32_t>(RepetitionKeys[ply]).load(std::memory_order_relaxed); }
void setRepetitionKey(int ply, uint32_t key) {
    std::atomic_ref<uint32_t>(RepetitionKeys[ply]).store(key, std::memory_order_relaxed);
}

int repetitionsOf(const Position& child, uint32_t key) {
    const int childPly = child.ply;
    if (childPly >= KeyHistorySize) return 0;
    int start = child.irreversiblePly;
    if ((start ^ childPly) & 1) --start;
    if (start < 0) start += 2;   // no entry before the first half-move
    int count = 0;
    for (int k = start; k < childPly; k += 2)
        if (repetitionKeyAt(k) == key) ++count;
    return count;
}

bool noMatingMaterial(const Position& position) {
    if (position.whitePawnCount != 0 || position.blackPawnCount != 0) return false;
    return (position.whiteMaterial < NoMaterialLimit && position.blackMaterial < NoMaterialLimit) ||
           position.whiteMaterial + position.blackMaterial == TwoMinorsMaterial;
}

int scaleRepeated(int score) { return (score >> 1) + (score >> 2) + (score >> 3); }

int elapsedCentiseconds() { return (processClockMs() - searchStartTicks.load(std::memory_order_relaxed)) / 10; }

// A root move beat the best so far in its null-window search: show it as the
// tentative best before it is searched again.
void noteRootFailHigh(Move move, bool captures, int checkValue, int score) {
    PvRecord& scratch = PvTable[RootFailHighRecord];
    scratch.moves[0] = pvMoveWord(move, captures, checkValue);
    scratch.moves[1] = PvMarkerTable;
    scratch.length = 2;
    rootFailHigh = 1;
    rootFailHighMove = move;
    stabilityCount = 0;
    const int depth = iterationDepth.load(std::memory_order_relaxed);
    if (depth >= EarliestFailHighReport) {
        lastReportedBest = move;
        searchHooks.reportLine(depth, score, elapsedCentiseconds(), nodeCount.load(std::memory_order_relaxed), 1, 0);
    }
}

// The re-search did not confirm the tentative best: the display goes back to
// the best move so far.
void withdrawRootFailHigh(Move bestMove) {
    rootFailHighMove = bestMove;
    if (iterationDepth.load(std::memory_order_relaxed) >= EarliestFailHighReport) lastReportedBest = bestMove;
}

template <int Side>
int searchNode(int ply, int depth, int alpha, int beta, Move& bestMove, int nullFlag);

// Null move with its static gate. Returns StopScore, the fail-hard bound, or
// NoTableScore to go on with the node.
template <int Side>
int tryNullMove(int node, int depth, int alpha, int beta) {
    constexpr int Them = Side ^ 3;
    Position& position = SearchPosition;
    const int material = nonPawnMaterial<Side>(position);
    if (material < NullMoveMinMaterial) return NoTableScore;
    const int eval = evaluatePosition(position, alpha - NullMoveEvalMargin, beta + NullMoveEvalMargin);
    if (Side == White ? eval < beta - NullMoveGate : eval > alpha + NullMoveGate) return NoTableScore;

    int reduced = (depth >= 7 && material >= NullMoveDeepMaterial) ? depth - 4 : depth - 3;
    if (reduced < 2) reduced = 0;
    if (depth >= 4 && material < NullMoveMobilityMaterial) {
        MoveList& list = PlyStack[node].list;
        generateMovesFor<Side>(position, list);
        if (list.quietCount() + list.captureCount() < NullMoveMinMoves) return NoTableScore;
    }

    // The null-move child reads its parent's records like any child does;
    // give it this node's own values rather than what an earlier node at this
    // ply left there, so that a search depends only on its position and tables.
    PlyRecord& record = PlyStack[node];
    saveNonBoard(node, position);
    record.currentClass = ClassQuiet;
    record.list.extensionCarry() = PlyStack[node - 1].list.extensionCarry();
    makeNullMove(position);
    PlyStack[node + 1].list.checkInfo() = 0;
    PlyStack[node + 1].horizonThreshold = 2;
    const int nullAlpha = Side == White ? beta - 1 : alpha;
    const int nullBeta = Side == White ? beta : alpha + 1;
    Move nullBest = NoMove;
    int score = probeChild(fullIndexKeyFromRecord(position), position.lockKey, node, reduced, nullAlpha, nullBeta,
                           Them, 0, nullBest);
    if (score == NoTableScore) score = searchNode<Them>(node, reduced, nullAlpha, nullBeta, nullBest, 1);
    if (score != StopScore) storePosition(position, score, nullBest, nullAlpha, nullBeta, node, reduced);
    makeNullMove(position);

    if (score == StopScore) return StopScore;
    if (Side == White && score >= beta) return beta;
    if (Side == Black && score <= alpha) return alpha;
    return NoTableScore;
}

// Generation and ordering below the root. Returns a final score when the node
// is decided by mate-distance pruning or checkmate, else NoTableScore.
template <int Side>
int prepareMoves(int node, int alpha, int beta, Move hashMove) {
    Position& position = SearchPosition;
    MoveList& list = PlyStack[node].list;
    if (Side == White && alpha >= MateValue - node) return alpha;
    if (Side == Black && beta <= node - MateValue) return beta;
    if (list.checkInfo() != 0) {
        generateEvasionsFor<Side>(position, list);
        if (list.captureCount() + list.quietCount() == 0) {
            setPvMarker(node, PvMarkerMate);
            return matedAt<Side>(node);
        }
        orderEvasions(list, hashMove);
    } else {
        generateMovesFor<Side>(position, list);
        orderCaptures(list, position);
        addKnightPromotions(list, position);
        mergeOrdered(hashMove, list, Killer[node]);
    }
    return NoTableScore;
}

// Depth of the child search after move, with the fractional extensions.
struct ChildDepth {
    int depth;
    int horizonThreshold;
};

template <int Side>
ChildDepth childDepth(int node, int depth, int moveClass, int check, int moveCount, Move move, int captured) {
    const Position& position = SearchPosition;
    PlyRecord& record = PlyStack[node];
    const int parentClass = PlyStack[node - 1].currentClass;
    const bool inCheck = record.list.checkInfo() != 0;
    int newDepth = depth - 1;
    int carry = PlyStack[node - 1].list.extensionCarry();
    const int to = moveTo(move);
    if (moveClass == ClassLastPieceCaptured && parentClass <= ClassUnevenCapture) {
        newDepth = node < 4 ? depth + 2 : depth + 1;   // into a pawn ending after a trade: look deeper
    } else if (moveClass >= ClassPawnToSeventh || check != 0) {
        carry += ExtensionUnit;
    } else if (moveCount == 1) {
        carry += (moveSlot(move) == KingSlot && to == record.list.checkInfo()) ? 8 : 24;
    } else if (captured != Empty && to == parentClass) {
        record.currentClass = ClassQuiet;   // a recapture does not start another chain
        carry += (position.whitePieceCount == 1 && position.blackPieceCount == 1) ? 32 : (inCheck ? 8 : 24);
    } else if (moveClass == ClassMateThreat) {
        carry += 16;
    } else if (moveCount <= 2) {
        carry += 8;
    }
    if (carry >= ExtensionUnit) {
        ++newDepth;
        carry -= ExtensionUnit;
    }
    record.list.extensionCarry() = carry;
    const int threshold = (newDepth <= 0 && record.currentClass >= ClassMateThreat) ? 1 : 2;
    return {newDepth, threshold};
}

template <int Side>
int searchNode(int ply, int depth, int alpha, int beta, Move& bestMove, int nullFlag) {
    using Us = Colour<Side>;
    constexpr int Them = Us::enemy;
    Position& position = SearchPosition;
    const int node = ply + 1;
    PlyRecord& record = PlyStack[node];
    MoveList& list = record.list;

    if (stopRequested()) return StopScore;

    // Never at the root, not even inside its internal deepening: the root's
    // list is prepared by the root driver and must not be regenerated.
    if (nullFlag == 0 && node != 1 && depth >= 3 && list.checkInfo() == 0 && nullMoveAllowed) {
        const int result = tryNullMove<Side>(node, depth, alpha, beta);
        if (result != NoTableScore) return result;
    }

    if (bestMove == NoMove && depth >= 3) {
        const int result = searchNode<Side>(ply, depth - 2, alpha, beta, bestMove, 0);
        if (result == StopScore) return StopScore;
    }

    int best = worstScore<Side>();

    // The hash move is searched first: its child's bucket, foreseen, comes
    // while the moves are generated and ordered.
    if (node != 1 && bestMove != NoMove && !isCastling(bestMove)) prefetchBucket(foreseenChildKey(position, bestMove));
    if (node != 1) {
        const int decided = prepareMoves<Side>(node, alpha, beta, bestMove);
        if (decided != NoTableScore) return decided;
    }

    if (position.ply - position.irreversiblePly >= FiftyMoveLimit) {
        setPvMarker(node, PvMarkerDraw);
        return DrawScore.load(std::memory_order_relaxed);
    }

    if (node < 2 || (Side == White ? SavedState[node - 1].materialBalance < alpha - HorizonMaterialMargin
                                   : SavedState[node - 1].materialBalance > beta + HorizonMaterialMargin))
        --record.horizonThreshold;

    saveNonBoard(node, position);
    if (position.ply < KeyHistorySize) setRepetitionKey(position.ply, fullIndexKeyFromRecord(position));

    const int drawScore = DrawScore.load(std::memory_order_relaxed);
    const int moveCount = orderedCount(list);
    const int front = frontCount(list);
    const bool evasionList = list.checkInfo() != 0;
    int pvFound = 0;

    for (int index = 0; index < moveCount; ++index) {
        if (depth >= 2 && node < HistoryMaxPly && index == front) sortByHistory(list, Side);
        const Move move = orderedMove(list, index);

        if (node == 1 && index == 1 && depth >= RootReportDepth) {
            searchHooks.reportRootMove(0, orderedMove(list, 0), RootScore, bestMove);
            checkFailLow(RootScore);
        }

        if (!evasionList && !legalWithoutCheck<Side>(position, move)) continue;

        // Away from the horizon every child probes the table: its bucket is
        // asked for before the move is made, from the key foreseen for it.
        const bool horizonMove = depth <= 1 && moveCount > record.horizonThreshold;
        const bool fetchedEarly = !horizonMove && !isCastling(move);
        const uint32_t foreseenKey = fetchedEarly ? foreseenChildKey(position, move) : 0;
        if (fetchedEarly) prefetchBucket(foreseenKey);
        // And the next move's, which then arrives while this move's subtree
        // is searched (a hint only: the list may be re-sorted first).
        if (!horizonMove && index + 1 < moveCount && index + 1 != front) {
            const Move next = orderedMove(list, index + 1);
            if (!isCastling(next)) prefetchBucket(foreseenChildKey(position, next));
        }

        const int check = givesCheck<Side>(position, move);
        PlyStack[node + 1].list.checkInfo() = check;

        const int to = moveTo(move);
        const int captured = position.board[to];
        uint32_t changed, prior;
        const int madeClass = makeMove(position, move, changed, prior, movePromotion(move));
        // The child's keys first, so that its table bucket is on its way from
        // memory while the mate-in-one tests run; the keys go back with the
        // rest of the record in takeBack whichever way the move is scored.
        // A quiet move at the horizon goes to the quiescence search, which
        // never looks at the table: its bucket is not fetched (a move that
        // turns out to be searched after all only probes without the head
        // start).
        updateKeys(position, changed, prior);
        const bool quiescenceChild = horizonMove && check == 0 && madeClass <= ClassQuiet;
        if (!quiescenceChild) {
            const uint32_t key = fullIndexKeyFromRecord(position);
            if (!fetchedEarly || key != foreseenKey) prefetchBucket(key);
        }
        prefetchPawnEntry(position.pawnKey);
        countNode();
        // The child's line is empty until the child writes one for this move:
        // a child that returns without a line of its own (a bound, a shortcut
        // that never enters it) must not hand up what an earlier sibling, a
        // null-move search or an earlier node at that ply left there.
        PvTable[node + 1].length = 0;
        record.currentClass = madeClass;
        int moveClass = madeClass;
        if (node == 1) searchHooks.reportRootMove(index, move, best, bestMove);

        int score = 0;
        int marker = 0;
        int repetitions = 0;
        bool scored = false;

        // A quiet reply that lets the opponent mate at once needs no search.
        if (check == 0 && (position.whitePieceCount >= 2 || position.blackPieceCount >= 2) &&
            queenContactMate(Them, position, depth) != 0) {
            score = Them == White ? MateValue - 2 - node : node - (MateValue - 2);
            countNode();
            marker = PvMateInOne;
            scored = true;
        }

        if (!scored) {
            if (check == 0) {
                const int parentClass = PlyStack[node - 1].currentClass;
                if (madeClass <= ClassQuiet && to == parentClass && captured == Colour<Them>::queen)
                    moveClass = ClassQueenWinning;
                if (madeClass <= ClassQuiet && depth >= 2 && queenContactMate(Side, position, depth) != 0)
                    moveClass = ClassMateThreat;
                if ((depth == 1 || nullFlag == 1 || (evasionList && depth == 0)) && enemyQueenPinned<Side>(position))
                    moveClass = ClassQueenWinning;
            }

            const uint32_t childKey = fullIndexKeyFromRecord(position);
            repetitions = repetitionsOf(position, childKey);
            if (repetitions >= 2 || (node >= 3 && repetitions == 1)) {
                score = drawScore;
                marker = PvDraw;
                scored = true;
            } else if (check == 0 && noMatingMaterial(position)) {
                score = drawScore;
                marker = PvDraw;
                scored = true;
            }

            if (!scored) {
                const bool beyondHorizon = node > MaxSearchPly || node > DeepestFullPly;
                const bool toQuiescence = beyondHorizon || (check == 0 && depth <= 1 && moveClass <= ClassQuiet &&
                                                            moveCount > record.horizonThreshold);
                if (toQuiescence) {
                    if (Side == White && alpha > QuiesceMateBound) score = alpha;
                    else if (Side == Black && beta < -QuiesceMateBound) score = beta;
                    else if (Them == White) score = quiesce(White, alpha, beta, node + 1);
                    else score = -quiesce(Black, -beta, -alpha, node + 1);
                } else {
                    const ChildDepth child =
                        childDepth<Side>(node, depth, moveClass, check, moveCount, move, captured);
                    PlyStack[node + 1].horizonThreshold = child.horizonThreshold;
                    Move childBest = NoMove;
                    score = probeChild(childKey, position.lockKey, node, child.depth, alpha, beta, Them, pvFound,
                                       childBest);
                    if (score != NoTableScore) {
                        marker = PvFromTable;
                    } else {
                        if (!pvFound) {
                            score = searchNode<Them>(node, child.depth, alpha, beta, childBest, 0);
                        } else {
                            const int nullAlpha = Side == White ? alpha : beta - 1;
                            const int nullBeta = Side == White ? alpha + 1 : beta;
                            score = searchNode<Them>(node, child.depth, nullAlpha, nullBeta, childBest, 0);
                            if (score != StopScore && better<Side>(score, Side == White ? alpha : beta)) {
                                if (node == 1) noteRootFailHigh(move, captured != Empty, check, score);
                                score = searchNode<Them>(node, child.depth, alpha, beta, childBest, 0);
                                if (score != StopScore) {
                                    if (better<Side>(score, Side == White ? alpha : beta)) bestMove = move;
                                    else if (node == 1) withdrawRootFailHigh(bestMove);
                                    if (node == 1) rootFailHigh = 0;
                                }
                            }
                        }
                        if (score == StopScore) return StopScore;
                        storePosition(position, score, childBest, alpha, beta, node, child.depth);
                    }
                }
            }
        }

        if (repetitions == 1 && score != drawScore && std::abs(score) < RepetitionScaleBound)
            score = scaleRepeated(score);

        takeBack(node, position, changed, prior);

        if (better<Side>(score, best)) {
            best = score;
            bestMove = move;
            if (node == 1) RootScore = best;
            const bool cutOff = Side == White ? (score >= beta || score == MateValue - 1 - node)
                                              : (score <= alpha || score == node - (MateValue - 1));
            if (cutOff) {
                updateKillerHistory(bestMove, depth, node, Side, position);
                updatePv(node, move, marker, check, position);
                return score;
            }
            if (better<Side>(score, Side == White ? alpha : beta)) {
                updatePv(node, move, marker, check, position);
                pvFound = 1;
                if (Side == White) alpha = score;
                else beta = score;
            } else if (!pvFound && node != 1) {
                // No move has reached the window yet: the line of the best so
                // far, which the parent shows when it takes this node's bound
                // (a mate score on the edge of its window).
                updatePv(node, move, marker, check, position);
            }
        }
    }

    if (node == 1) {
        RootScore = best;
    } else if (best == worstScore<Side>()) {
        setPvMarker(node, PvMarkerDraw);   // stalemate
        return drawScore;
    }
    updateKillerHistory(bestMove, depth, node, Side, position);
    return best;
}

}  // namespace

int alphaBeta(int side, int ply, int depth, int alpha, int beta, Move& bestMove, int nullFlag) {
    return side == White ? searchNode<White>(ply, depth, alpha, beta, bestMove, nullFlag)
                         : searchNode<Black>(ply, depth, alpha, beta, bestMove, nullFlag);
}
