// The hand-off between the command thread and the search thread.
//
// One lock (handOff) guards the search thread's phase together with the
// requests, the command thread's claims on the game and the table changes
// that wait for an idle thread. "The game" below is currentPosition,
// gameStartPosition and the game record with its repetition keys.
//
//   Idle        The thread waits for a request. The command thread owns the
//               game, the ponder position and the tables; a table resize or
//               clear is applied at once.
//   Requested   A request is posted and the thread is about to copy the game
//               position. The command thread keeps its hands off the game (a
//               claim waits) and may take the request back (→ Idle); table
//               changes wait.
//   Searching   The thread searches its own copy of the position; the tables,
//               the pawn cache and the book are the search's, so table changes
//               wait. The command thread may read the game under a claim; it
//               changes it only during a WinBoard ponder search (the
//               opponent's move, which decides hit or miss) and stops every
//               other search first. The thread cannot start a commit while a
//               claim is held.
//   Committing  The thread plays and announces its move in the game and may
//               go on to ponder (→ Searching) or come back idle. The command
//               thread keeps off the game and the ponder position.
//
// A search that has announced its move counts as finished: a request made
// then waits for the thread to come back idle instead of being dropped. An
// abort (stopRequest 3) is set under the lock and wins over a commit that has
// not begun; a "move now" (stopRequest 1) is set under the lock too, never
// over an abort, and only for a search that will play the engine's move (an
// analysis, or a ponder search before the opponent has moved, owes none). The
// search itself polls stopRequest and ponderState, which stay atomics, at
// every node without the lock.
#include "shell/search_thread.h"

#include <atomic>

#include "board/gamerecord.h"
#include "board/keys.h"
#include "board/notation.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "search/root.h"
#include "search/search_state.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "shell/engine_state.h"
#include "shell/search_link.h"

namespace {

enum class Phase { Idle, Requested, Searching, Committing };

constexpr float AnalysisTargetSeconds = 1200.0f;
constexpr int AnalysisDepthLimit = 34;
// How long a new analysis waits for the search before it to end.
constexpr int AnalysisStartWaitMs = PollSleepMs;
// How often "ping" repeats its "move now" while a search runs.
constexpr int HurryRepeatMs = PollSleepMs;

Monitor handOff;
// Guarded by handOff.
Phase phase = Phase::Idle;
int requestedWork = RequestThink;
int claims = 0;               // nesting depth of the command thread's claim
bool committed = false;       // the running search has begun its commit
int pendingHashMegabytes = 0;
bool pendingClearHash = false;

// The search thread's copy of the game position, taken with the request.
Position searchGame;
Position searchGameStart;   // the game's start position, copied with searchGame

bool isIdle() { return phase == Phase::Idle; }
bool outOfCopyAndCommit() { return phase != Phase::Requested && phase != Phase::Committing; }

// The helpers below run with the guard held.
void setPhase(Phase next) {
    phase = next;
    handOff.notifyAll();
}

void applyPendingTableChanges() {
    if (pendingHashMegabytes != 0) setHashSize(pendingHashMegabytes);
    pendingHashMegabytes = 0;
    if (pendingClearHash) clearHash();
    pendingClearHash = false;
}

void enterIdle() {
    searching = 0;
    ponderState = PonderNone;
    applyPendingTableChanges();
    setPhase(Phase::Idle);
}

void post(int request) {
    requestedWork = request;
    searchMoveAnnounced = 0;
    setPhase(Phase::Requested);
}

void abortLocked() {
    stopRequest = StopAbort;
    // A request not taken up yet will never copy the position: the game is
    // free again, as it was before the request.
    if (phase == Phase::Requested) enterIdle();
    handOff.notifyAll();
}

// A search that plays no move of the engine's while it runs: an analysis, or a
// ponder search that the opponent's move has not made a hit (a miss ends it and
// the thread goes on to think). Such a search requested and not yet taken up
// counts too.
bool searchOwesNoMove() {
    if (phase == Phase::Requested) return requestedWork != RequestThink;
    return phase == Phase::Searching && ponderState == PonderRunning;
}

// "Move now" for the engine's own think. An abort already under way is not
// turned into a move, and a search that owes no move is left alone.
void hurryLocked() {
    if (isIdle() || searchOwesNoMove() || stopRequest == StopAbort) return;
    stopRequest = StopMoveNow;
}

bool engineToMove() {
    const int human = humanSide;
    return gameState == GameInProgress && human != NeitherSide && human != currentPosition.sideToMove;
}

}  // namespace

// ---- Command thread ----

GameStateClaim::GameStateClaim() {
    Monitor::Guard guard = handOff.lock();
    if (claims == 0) handOff.wait(guard, outOfCopyAndCommit);
    ++claims;
}

GameStateClaim::~GameStateClaim() {
    Monitor::Guard guard = handOff.lock();
    if (--claims == 0) handOff.notifyAll();
}

bool startSearch(int request) {
    Monitor::Guard guard = handOff.lock();
    // Never true under a claim, which has waited out the commit already.
    handOff.wait(guard, [] { return phase != Phase::Committing; });
    if (!isIdle()) return false;
    post(request);
    return true;
}

void abortSearch() {
    Monitor::Guard guard = handOff.lock();
    abortLocked();
}

void waitOutCommit() {
    Monitor::Guard guard = handOff.lock();
    handOff.wait(guard, [] { return phase != Phase::Committing; });
}

void waitForSearchIdle() {
    Monitor::Guard guard = handOff.lock();
    abortLocked();
    // A commit cannot be aborted any more; it ends by itself.
    handOff.waitFor(guard, EventWaitTimeoutMs, [] { return phase != Phase::Committing; });
    handOff.waitFor(guard, EventWaitTimeoutMs, isIdle);
}

void stopSearchAndWait() {
    Monitor::Guard guard = handOff.lock();
    abortLocked();
    handOff.wait(guard, isIdle);
}

void endSearchUnlessPondering() {
    Monitor::Guard guard = handOff.lock();
    if (isIdle()) return;
    if (phase == Phase::Searching && searching == 2 && ponderState == PonderRunning) return;
    abortLocked();
    handOff.wait(guard, isIdle);
}

void hurrySearch() {
    Monitor::Guard guard = handOff.lock();
    hurryLocked();
}

void hurryOwnSearchUntilDone() {
    Monitor::Guard guard = handOff.lock();
    const auto done = [] { return isIdle() || searchOwesNoMove(); };
    while (!done()) {
        hurryLocked();
        handOff.waitFor(guard, HurryRepeatMs, done);
    }
}

void startAnalysis() {
    moveTimeTarget = AnalysisTargetSeconds;
    Monitor::Guard guard = handOff.lock();
    abortLocked();
    if (handOff.waitFor(guard, AnalysisStartWaitMs, isIdle)) post(RequestAnalyse);
}

bool ordinarySearchRuns() {
    Monitor::Guard guard = handOff.lock();
    if (phase == Phase::Requested) return requestedWork == RequestThink;
    return phase != Phase::Idle && ponderState == PonderNone;
}

void endPonderOrAnalysis() {
    Monitor::Guard guard = handOff.lock();
    const bool pendingOther = phase == Phase::Requested && requestedWork != RequestThink;
    if (ponderState == PonderNone && !pendingOther) return;
    abortLocked();
    handOff.waitFor(guard, EventWaitTimeoutMs, isIdle);
}

bool takePonderHit() {
    Monitor::Guard guard = handOff.lock();
    handOff.waitFor(guard, EventWaitTimeoutMs, outOfCopyAndCommit);
    if (phase != Phase::Searching || searching != 2 || ponderState != PonderRunning) return false;
    ponderHitBonus();
    ponderState = PonderHit;
    handOff.notifyAll();
    return true;
}

StoppedSearch stopSearchForAnswer() {
    Monitor::Guard guard = handOff.lock();
    const bool wasRunning = !isIdle();
    abortLocked();
    handOff.waitFor(guard, EventWaitTimeoutMs, [] { return phase != Phase::Committing; });
    handOff.waitFor(guard, EventWaitTimeoutMs, isIdle);
    return {wasRunning, searchMoveAnnounced == 1};
}

int resolvePonderMove(bool gameEnded) {
    Monitor::Guard guard = handOff.lock();
    if (phase != Phase::Searching || searching != 2 || ponderState != PonderRunning) return PonderNone;
    const int state = !gameEnded && samePosition(currentPosition, ponderPosition) ? PonderHit : PonderMiss;
    // The bonus comes first: once the hit is published, the search's clock
    // check measures against the target.
    if (state == PonderHit) ponderHitBonus();
    ponderState = state;
    handOff.notifyAll();
    return state;
}

void changeHashSize(int megabytes) {
    Monitor::Guard guard = handOff.lock();
    pendingHashMegabytes = megabytes;
    if (isIdle()) applyPendingTableChanges();
}

void clearHashWhenIdle() {
    Monitor::Guard guard = handOff.lock();
    pendingClearHash = true;
    if (isIdle()) applyPendingTableChanges();
}

// ---- Search thread ----

bool beginCommit() {
    Monitor::Guard guard = handOff.lock();
    handOff.wait(guard, [] { return claims == 0 || stopRequest == StopAbort; });
    if (stopRequest == StopAbort) return false;
    committed = true;
    // Outside the thread (bench, unit tests) there is no phase to change.
    if (phase == Phase::Searching) setPhase(Phase::Committing);
    return true;
}

namespace {

// Comes back idle (unless the thread has just posted itself a request), then
// waits for a request and takes it up: the stop request of the search before
// is forgotten and the game position copied, all under the lock.
int takeRequest() {
    Monitor::Guard guard = handOff.lock();
    if (phase != Phase::Requested) enterIdle();
    for (;;) {
        handOff.wait(guard, [] { return phase == Phase::Requested && claims == 0; });
        const int request = requestedWork;
        stopRequest = StopNone;
        const bool known = request == RequestThink || request == RequestAnalyse || request == RequestPonder;
        // A think request when it is not the engine's turn has nothing to do.
        if (!known || (request == RequestThink && !engineToMove())) {
            enterIdle();
            continue;
        }
        if (request == RequestThink) playedHumanSide = humanSide.load();
        searchGame = currentPosition;
        searchGameStart = gameStartPosition;
        committed = false;
        if (request == RequestPonder) ponderPosition = currentPosition;
        searching = request == RequestPonder ? 2 : 1;
        ponderState = request == RequestThink ? PonderNone : PonderRunning;
        setPhase(Phase::Searching);
        return request;
    }
}

// After a committed move (phase Committing): the game position becomes the
// searched one. Returns whether a move was committed.
bool publishCommit() {
    Monitor::Guard guard = handOff.lock();
    if (committed) currentPosition = searchGame;
    return committed;
}

// WinBoard pondering after the engine's move, still committing: finds the
// predicted reply and starts the ponder search on it (→ Searching). Returns
// false when there is nothing to ponder on.
bool beginPondering() {
    const int human = humanSide;
    if (ponderEnabled != 1 || (human != White && human != Black) || gameState != GameInProgress) return false;
    Position predicted = currentPosition;
    const Move reply = lookupTableMove(currentPosition);
    if (reply == NoMove || !probeMove(predicted, reply)) return false;
    Monitor::Guard guard = handOff.lock();
    // A "move now" that hurried the engine's own move is spent; an abort ends
    // the think cycle. Both are decided under the lock, so that a "move now"
    // repeated while the engine commits cannot end the new ponder search.
    if (stopRequest == StopMoveNow) stopRequest = StopNone;
    if (stopRequest != StopNone) return false;
    // The game position before the expected reply belongs to the game's
    // history; the ponder search's repetition tests need it now.
    if (currentPosition.ply < KeyHistorySize)
        std::atomic_ref<uint32_t>(RepetitionKeys[currentPosition.ply])
            .store(fullIndexKey(currentPosition), std::memory_order_relaxed);
    ponderPosition = predicted;
    searchGame = predicted;
    committed = false;
    searching = 2;
    ponderState = PonderRunning;
    setPhase(Phase::Searching);
    return true;
}

// The end of a WinBoard ponder search, decided in one step with the command
// thread's hit-or-miss decision. Returns true after a hit whose move was
// committed: the thread ponders again. After a hit that came when the search
// had already ended, or after a miss, the thread posts itself a think request
// unless the search was aborted: a "move now" (a ping right behind the
// opponent's move) hurries that think instead of cancelling it.
bool finishPondering() {
    Monitor::Guard guard = handOff.lock();
    const int state = ponderState;
    const int stop = stopRequest;
    const bool hit = state == PonderHit && stop != StopAbort;
    const bool movedOnHit = hit && committed;
    if (movedOnHit) currentPosition = searchGame;
    clearPosition(ponderPosition);
    searching = 0;
    ponderState = PonderNone;
    if (!movedOnHit && stop != StopAbort && (state == PonderHit || state == PonderMiss)) post(RequestThink);
    return movedOnHit;
}

// The end of a UCI ponder search: after a hit it has announced its move on
// the game position; a hit that came when the search had already ended by
// itself still owes the front end its move, so the thread thinks again.
void finishUciPondering() {
    Monitor::Guard guard = handOff.lock();
    if (committed) currentPosition = searchGame;
    const bool owesMove = !committed && ponderState == PonderHit && stopRequest != StopAbort;
    searching = 0;
    ponderState = PonderNone;
    if (owesMove) post(RequestThink);
}

// One think request: the search plays its move (a root with no legal move, or
// an aborted search, plays none), then the engine may ponder, again after
// every ponder hit.
void thinkAndPonder() {
    searchRoot(searchGame, searchGameStart, ModeThink, maxDepth);
    while (publishCommit() && beginPondering()) {
        searchRoot(searchGame, searchGameStart, ModePonder, maxDepth);
        if (!finishPondering()) return;
    }
}

void searchThreadLoop() {
    for (;;) {
        const int request = takeRequest();
        if (request == RequestAnalyse) {
            searchRoot(searchGame, searchGameStart, ModeAnalyse, AnalysisDepthLimit);
        } else if (request == RequestPonder) {
            searchRoot(searchGame, searchGameStart, ModePonder, maxDepth);
            finishUciPondering();
        } else {
            thinkAndPonder();
        }
    }
}

}  // namespace

void startSearchThread() {
    startThread(searchThreadLoop);
}
