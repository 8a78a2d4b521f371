// The root driver: book, iterative deepening with a full window, the root
// table store, the early stops, and the commit of the engine's move.
#include "search/root.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "board/attacks.h"
#include "board/gamerecord.h"
#include "board/keys.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "eval/tables.h"
#include "platform/clock.h"
#include "search/alphabeta.h"
#include "search/book.h"
#include "search/limits.h"
#include "search/ordering.h"
#include "search/root_rules.h"
#include "search/search_hooks.h"
#include "search/search_stack.h"
#include "search/search_state.h"
#include "search/tt.h"


namespace {

constexpr int RootPly = 1;
constexpr int BookWeightScale = 10;
constexpr int KillerResetPlies = 50;
constexpr int MaxPlyLimit = 46;
constexpr int FirstMoveTimingDepth = 5;
constexpr int RootClass = ClassQuiet;
constexpr int RootHorizonThreshold = 2;
constexpr int MateWithin = 9996;          // abs(score) ≥ 9996 − depth: a mate within reach
constexpr int RootMatedScore = 9998;      // the root side is mated or has no move
constexpr int RootMateLimit = 9999;
constexpr int WindowBase = 9998;
constexpr int MateBase = 9999;            // 9999 − ply: White mates, the mated side to move at ply

int legalRootMoves = 0;
Move legalMoves[256];
bool timeBonusGiven = false;

MoveList& rootList() { return PlyStack[RootPly].list; }
int rootTotal() { return orderedCount(rootList()); }
int32_t& rootMove(int i) { return orderedSlot(rootList(), i); }

int maxPlyFor(int depth) {
    int limit = 3 * depth + 6;
    if (limit % 2 == 0) ++limit;
    return limit > MaxPlyLimit ? MaxPlyLimit : limit;
}

bool isInitialPosition(const Position& position) {
    Position start;
    setStartPosition(start);
    return samePosition(position, start);
}

bool nullMoveUseful(const Position& p) {
    bool noPawns = p.whitePawnCount == 0 && p.blackPawnCount == 0;
    return !(noPawns && (p.whitePieceCount == 0 || p.blackPieceCount == 0));
}

void generateRootList() {
    MoveList& list = rootList();
    const int side = SearchPosition.sideToMove;
    if (list.checkInfo() != 0) {
        generateEvasions(side, SearchPosition, list);
        if (list.captureCount() + list.quietCount() == 0) setPvMarker(RootPly, PvMarkerMate);
        orderEvasions(list, NoMove);
    } else {
        generateMoves(side, SearchPosition, list);
        orderCaptures(list, SearchPosition);
        addKnightPromotions(list, SearchPosition);
        mergeOrdered(NoMove, list, Killer[RootPly]);
    }
    rootMoveCount = rootTotal();
}

int countLegalMoves(const Position& position) { return generateLegalMoves(position, legalMoves); }

bool isLegalRootMove(Move move) {
    for (int i = 0; i < legalRootMoves; ++i)
        if ((legalMoves[i] & MoveKeyMask) == (move & MoveKeyMask)) return true;
    return false;
}

// A search stopped before its first root move finished still has to move:
// the first legal move of the ordered list.
Move fallbackMove() {
    for (int i = 0; i < rootTotal(); ++i)
        if (isLegalRootMove(rootMove(i))) return rootMove(i);
    return legalRootMoves > 0 ? legalMoves[0] : NoMove;
}

float elapsedSeconds() { return static_cast<float>(processClockMs() - searchStartTicks) * 0.001f; }

void grantTimeBonus(int score, float t) {
    if (timeBonusGiven) return;
    float target = moveTimeTarget, reserve = extraTime;
    float bonus = iterationTimeBonus(timeExtensionMode, scoreDrop, previousScore, score, t, target, reserve);
    if (bonus <= 0.0f) return;
    moveTimeTarget = target + bonus;
    extraTime = reserve - bonus;
    timeBonusGiven = true;
}

bool stopsNow(int depth, int analysing, Move best, float t) {
    IterationFacts facts{};
    facts.depth = depth;
    facts.pondering = ponderState != PonderNone;
    facts.analysing = analysing;
    facts.legalMoveCount = legalRootMoves;
    facts.firstMoveSeconds = firstMoveSeconds;
    facts.elapsedSeconds = t;
    facts.target = moveTimeTarget;
    facts.bestTo = best == NoMove ? 0 : moveTo(best);
    facts.valueOnBestTo = best == NoMove ? 0 : PieceValue[SearchPosition.board[facts.bestTo] & 7];
    facts.tradeSquare = lastTradeSquare;
    facts.stability = stabilityCount;
    facts.extensionMode = timeExtensionMode;
    facts.fixedTime = fixedMoveTime;
    return stopAfterIteration(facts);
}

// Iterative deepening; returns the best move (NoMove when the root has none).
Move deepen(const Position& game, int depthLimit, int analysing) {
    Move best = NoMove;
    int depth = 1;
    while (depth <= depthLimit) {
        iterationDepth = depth;
        rootSetup(game);
        bestMoveToFront(rootList(), best, SearchPosition);
        int score = alphaBeta(rootSide, 0, depth, depth - WindowBase, WindowBase - depth, best, 1);
        bool mateInReach = std::abs(score) >= MateWithin - depth;
        if (score != StopScore && searchHooks.reportsIterations() && (depth > 3 || mateInReach)) {
            currentRootMove = best;
            currentMoveNumber = 1;
            searchHooks.reportLine(depth, score, elapsedCentiseconds(), nodeCount, 0, 1);
        }
        if (score == StopScore) {
            iterationDepth = currentMoveNumber > 1 ? depth + 1 : depth;
            return best;
        }
        storePosition(SearchPosition, score, best, depth - WindowBase, WindowBase - depth, 0, depth);
        iterationDepth = depth + 1;
        float t = elapsedSeconds();
        grantTimeBonus(score, t);
        previousScore = score;
        if (mateInReach) return best;
        if (stopsNow(depth, analysing, best, t)) return best;
        ++stabilityCount;
        ++depth;
    }
    return best;
}

// Plays move on the search position and enters it in the game.
bool commitMove(Move move) {
    pendingPromotion = movePromotion(move);
    if (!playMoveCode(SearchPosition, move, 1)) return false;
    gameState = GameInProgress;
    return true;
}

void resetSearch(const Position& game, int mode) {
    nextClockCheck = ClockCheckInterval;
    nodeCount = 0;
    previousScore = 0;
    scoreDrop = 0;
    firstMoveSeconds = 0.0f;
    firstMoveStartTicks = NotTimed;
    // stopRequest is cleared by the search thread when it takes a request up,
    // not here: an abort that arrives between the two must still stop this search.
    analysisSearch = mode == ModeAnalyse ? 1 : 0;
    pendingPromotion = QueenType;
    SearchPosition = game;
    rootGamePly = game.ply;
    searchStartTicks = processClockMs();
    rootSide = game.sideToMove;
    RootScore = -NoScore;
    lastRootScore = -NoScore;
    lastReportedBest = NoMove;
    rootFailHigh = 0;
    rootFailHighMove = NoMove;
    timeBonusGiven = false;
    iterationDepth = 1;
}

void prepareSearch(const Position& game, const Position& gameStart) {
    std::memset(History, 0, sizeof History);
    for (int ply = 0; ply < KillerResetPlies; ++ply) Killer[ply] = NoMove;
    stabilityCount = 0;
    advanceSearchAge();
    nullMoveAllowed = nullMoveUseful(game) ? 1 : 0;
    DrawScore = chooseDrawScore(game, isInitialPosition(gameStart));
    rootSetup(game);
    generateRootList();
    legalRootMoves = countLegalMoves(game);
}

// A root without a legal move has nothing to search, report or play: the
// score is the mate or the draw, and a search for a move says it has none.
int settleWithoutMove(const Position& root, int mode) {
    const bool mated = rootList().checkInfo() != 0;
    setPvMarker(RootPly, mated ? PvMarkerMate : PvMarkerDraw);
    previousScore = !mated ? DrawScore.load() : root.sideToMove == White ? 1 - MateBase : MateBase - 1;
    const bool plays = mode == ModeThink || (mode == ModePonder && ponderState == PonderHit);
    if (!plays || !searchHooks.beginCommit()) return previousScore;
    searchHooks.announceMove(NoMove, root, root);
    searchMoveAnnounced = 1;
    searchHooks.announceGameEnd(root);
    return previousScore;
}

}  // namespace

namespace {
bool capturesOn(const Position& position, Move move) {
    return !isCastling(move) && position.board[moveTo(move)] != Empty;
}
}  // namespace

void bestMoveToFront(MoveList& list, Move best, const Position& position) {
    const int total = orderedCount(list);
    int32_t& front = list.entry[1];   // the ordered list's front count
    if (best != NoMove) {
        int found = -1;
        for (int i = 0; i < total; ++i)
            if ((orderedMove(list, i) & MoveKeyMask) == (best & MoveKeyMask)) found = i;
        if (found > 0) {
            Move moved = orderedMove(list, found);
            for (int i = found; i > 0; --i) orderedSlot(list, i) = orderedMove(list, i - 1);
            orderedSlot(list, 0) = moved;
            if (total > 2 && !capturesOn(position, orderedMove(list, 1)))
                for (int i = 1; i + 1 < total && capturesOn(position, orderedMove(list, i + 1)); ++i)
                    std::swap(orderedSlot(list, i), orderedSlot(list, i + 1));
            if (found >= front) ++front;
        }
    }
    if (front < 1) front = 1;
}

void rootSetup(const Position& game) {
    SearchPosition = game;
    SearchPosition.indexKey = boardIndexKey(SearchPosition);
    SearchPosition.lockKey = boardLockKey(SearchPosition);
    SearchPosition.pawnKey = computePawnKey(SearchPosition);
    MaxSearchPly = maxPlyFor(iterationDepth);
    PlyStack[RootPly].list.checkInfo() = checkInfoFor(SearchPosition);
    PlyStack[0].list.extensionCarry() = 0;
    PlyStack[0].currentClass = RootClass;
    PlyStack[RootPly].horizonThreshold = RootHorizonThreshold;
    if (iterationDepth >= FirstMoveTimingDepth) firstMoveStartTicks = processClockMs();
    currentMoveNumber = 1;
    rootFailHigh = 0;
    timeExtensionMode = 0;
}

namespace {
// The root position is read once: under a ponder search or an analysis the
// command thread may replace the game position while the search runs.
Position root;
}  // namespace

const Position& rootPosition() { return root; }
void setRootPosition(const Position& position) { root = position; }

int searchRoot(Position& game, const Position& gameStart, int mode, int depthLimit) {
    root = game;
    resetSearch(root, mode);
    const int analysing = mode == ModeAnalyse;
    Move best = NoMove;
    bool fromBook = false;
    Move bookMove = NoMove;
    int bookWeight = 0;
    // A ponder search must not touch the game record before the opponent has
    // moved, so only a search for the engine's own move consults the book.
    if (mode == ModeThink && root.ply < BookPlyLimit && pickBookMove(root, bookMove, bookWeight)) {
        fromBook = true;
        best = bookMove;
        PvTable[RootPly].length = 1;
        PvTable[RootPly].moves[0] = bookMove;
        previousScore = BookWeightScale * bookWeight;
        iterationDepth = 1;
    } else {
        prepareSearch(root, gameStart);
        if (legalRootMoves == 0) return settleWithoutMove(root, mode);
        best = deepen(root, depthLimit, analysing);
        if (std::abs(RootScore) < RootMateLimit) previousScore = RootScore;
        if (stopRequest == StopAbort) return 0;
        SearchPosition = root;
    }

    const bool plays = mode == ModeThink || (mode == ModePonder && ponderState == PonderHit);
    if (!plays || analysing) return previousScore;

    // From here the search thread commits: the command thread keeps its hands
    // off the game position and the game record until the commit is over.
    if (!searchHooks.beginCommit()) return 0;
    if (!fromBook && best == NoMove && std::abs(previousScore) < RootMatedScore) best = fallbackMove();
    bool moved = false;
    if (fromBook) moved = commitMove(best);
    else if (best != NoMove && std::abs(previousScore) < RootMatedScore) moved = commitMove(best);

    searchHooks.reportLine(iterationDepth - 1, previousScore, elapsedCentiseconds(), nodeCount, 0, 0);
    game = SearchPosition;
    searchHooks.announceMove(moved ? best : NoMove, root, game);
    searchMoveAnnounced = 1;
    if (moved && gameState == GameInProgress) searchHooks.afterMove(previousScore, rootSide, game);
    searchHooks.announceGameEnd(game);
    return previousScore;
}
