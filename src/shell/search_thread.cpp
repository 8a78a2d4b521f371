#include "shell/search_thread.h"

#include "board/notation.h"
#include "platform/thread.h"
#include "search/root.h"
#include "search/tt.h"
#include "search/search_state.h"
#include "shell/engine_state.h"

#include <atomic>
#include <mutex>

#include "board/gamerecord.h"
#include "board/keys.h"

Event searchStartEvent(false);
Event searchInterruptibleEvent(true);
Event searchIdleEvent(true);

constexpr float AnalysisTargetSeconds = 1200.0f;
constexpr int AnalysisDepthLimit = 34;

void requestSearch(int request) {
    searchRequest = request;
    searchInterruptibleEvent.reset();
    searchStartEvent.set();
}

void startSearch(int request) {
    if (ponderState > 0 || searching != 0) return;
    requestSearch(request);
}

// How often the abort is repeated while waiting for the thread to be idle.
constexpr int AbortRepeatMs = 50;

void waitForSearchIdle() {
    searchInterruptibleEvent.waitFor(EventWaitTimeoutMs);
    // A request the thread has not taken up yet is dropped: the caller is
    // about to replace the game. A search that started just before the drop
    // cleared the abort when it began, so the abort is repeated until the
    // thread is idle.
    for (int waited = 0; waited < EventWaitTimeoutMs; waited += AbortRepeatMs) {
        // The dropped request will never copy the position, so the position
        // is free again, as it was before the request was made.
        if (searchStartEvent.resetIfSet()) searchInterruptibleEvent.set();
        stopRequest = StopAbort;
        if (searchIdleEvent.waitFor(AbortRepeatMs)) return;
    }
}

void startAnalysis() {
    moveTimeTarget = AnalysisTargetSeconds;
    stopRequest = StopAbort;
    sleepMs(PollSleepMs);
    startSearch(RequestAnalyse);
}

static std::atomic<int> pendingHashMegabytes{0};
static std::atomic<int> pendingClearHash{0};

static bool searchThreadIdle() { return searchIdleEvent.isSet(); }

// Runs on whichever thread finds the search thread idle (or is the search
// thread between two searches); the exchanges hand each request to one taker.
static void applyPendingTableChanges() {
    int megabytes = pendingHashMegabytes.exchange(0);
    if (megabytes != 0) setHashSize(megabytes);
    if (pendingClearHash.exchange(0) != 0) clearHash();
}

void changeHashSize(int megabytes) {
    pendingHashMegabytes = megabytes;
    if (searchThreadIdle()) applyPendingTableChanges();
}

void clearHashWhenIdle() {
    pendingClearHash = 1;
    if (searchThreadIdle()) applyPendingTableChanges();
}

// Guards ponderPosition together with the ponder state's transitions out of
// "running": the command thread's hit-or-miss decision and the search thread's
// start and end of a ponder search.
static std::mutex ponderLock;

static void beginPondering(const Position& predicted) {
    std::lock_guard<std::mutex> lock(ponderLock);
    ponderPosition = predicted;
    ponderState = PonderRunning;
    searching = 2;
}

static void endPondering(bool forgetPosition) {
    std::lock_guard<std::mutex> lock(ponderLock);
    ponderState = PonderNone;
    searching = 0;
    if (forgetPosition) clearPosition(ponderPosition);
}

int resolvePonderMove(bool gameEnded) {
    std::lock_guard<std::mutex> lock(ponderLock);
    if (ponderState != PonderRunning) return PonderNone;
    int state = !gameEnded && samePosition(currentPosition, ponderPosition) ? PonderHit : PonderMiss;
    ponderState = state;
    return state;
}

// The end of a WinBoard ponder search, decided in one step with the command
// thread's hit-or-miss decision. After a hit the search has played its move
// on the predicted position (unless it ended before the hit); that position
// becomes the game position while `searching` still holds the command thread
// off it, also when "?" hurried the move, or the announced move would be
// missing from the game. Returns whether the thread must wake itself: to
// ponder again after a hit, or to think on the real position after a miss.
static bool finishPondering(const Position& predicted) {
    std::lock_guard<std::mutex> lock(ponderLock);
    int state = ponderState;
    int stop = stopRequest;
    bool hit = state == PonderHit && stop != StopAbort;
    if (hit) currentPosition = predicted;
    ponderState = PonderNone;
    searching = 0;
    clearPosition(ponderPosition);
    return hit || (state == PonderMiss && stop == StopNone);
}

static bool engineToMove() {
    int human = humanSide;
    return gameState == GameInProgress && human != NeitherSide && human != currentPosition.sideToMove;
}

static void think() {
    // The loop normally runs once: the search moves and the turn passes. An
    // aborted search does not move and must not be restarted, or the abort
    // would be lost and the next search would run on a position the command
    // thread is about to replace.
    while (engineToMove()) {
        int sideBefore = currentPosition.sideToMove;
        searchRoot(currentPosition, ModeThink, maxDepth);
        // A root with no legal move (mate, stalemate) never moves: searching
        // it again would loop for ever.
        if (stopRequest == StopAbort || currentPosition.sideToMove == sideBefore) break;
    }
}

void startPondering() {
    // A "move now" that hurried the engine's own move is spent; an abort that
    // came since means there is nothing to ponder on.
    int moveNow = StopMoveNow;
    stopRequest.compare_exchange_strong(moveNow, StopNone);
    if (stopRequest != StopNone) return;
    Position predicted = currentPosition;
    Move reply = lookupTableMove(currentPosition);
    pendingPromotion = QueenType;
    if (reply != NoMove && playMoveCode(predicted, reply, 0)) {
        // The game position before the expected reply belongs to the game's
        // history; the ponder search's repetition tests need it now.
        if (currentPosition.ply < GameRecordCapacity)
            std::atomic_ref<uint32_t>(RepetitionKeys[currentPosition.ply])
                .store(fullIndexKey(currentPosition), std::memory_order_relaxed);
        beginPondering(predicted);
        searchRoot(predicted, ModePonder, maxDepth);
        if (finishPondering(predicted)) searchStartEvent.set();
        return;
    }
    endPondering(true);
}

static void searchThreadLoop() {
    for (;;) {
        applyPendingTableChanges();
        searchInterruptibleEvent.set();
        searchIdleEvent.set();
        searchStartEvent.wait();
        searchIdleEvent.reset();
        searchInterruptibleEvent.reset();

        // A stop asked for before this request was taken up belongs to the
        // search that ran before it.
        stopRequest = StopNone;
        int request = searchRequest;
        searchMoveAnnounced = 0;
        if (request == RequestAnalyse) {
            searching = 1;
            ponderState = PonderRunning;
            searchRoot(currentPosition, ModeAnalyse, AnalysisDepthLimit);
            searching = 0;
            ponderState = PonderNone;
        } else if (request == RequestPonder) {
            beginPondering(currentPosition);
            searchRoot(currentPosition, ModePonder, maxDepth);
            endPondering(false);
        } else if (request == RequestThink && ponderState == PonderNone) {
            searching = 1;
            think();
            searching = 0;
            ponderState = PonderNone;
            int human = humanSide;
            if (ponderEnabled == 1 && stopRequest != StopAbort && (human == White || human == Black) &&
                gameState == GameInProgress)
                startPondering();
        }
    }
}

void startSearchThread() {
    startThread(searchThreadLoop);
}
