#pragma once
// The hand-off between the command thread and the one search thread. The
// states it can be in, and who may touch what in each, are described at the
// top of search_thread.cpp; every "is a search running?" decision is made
// there, under its lock.

// Starts the search thread (start-up, once).
void startSearchThread();

// ---- Command thread ----

// Held by the command thread while it reads or changes the game (the game
// positions, the game record and its repetition keys). Taking it waits until
// the search thread is neither about to copy a requested search nor
// committing a finished one; while it is held the search thread does neither.
// Claims nest.
class GameStateClaim {
public:
    GameStateClaim();
    ~GameStateClaim();
    GameStateClaim(const GameStateClaim&) = delete;
    GameStateClaim& operator=(const GameStateClaim&) = delete;
};

// Wakes the thread with a request (0 think, 1 analyse, 4 ponder) when it is
// idle. A search that has announced its move counts as finished: the request
// waits for the thread to come back idle. While a search that has not
// announced its move runs, or a request is already waiting, nothing happens.
// Returns whether the request was made.
bool startSearch(int request);
// Discards the running search (abort); a request not taken up yet is taken back.
void abortSearch();
// Waits while the thread commits a finished search, so that everything the
// commit prints (bestmove, a game-end line) comes before what follows.
void waitOutCommit();
// Aborts the search and waits for the thread to be idle: at most 1 s for a
// commit under way to end, and at most 1 s more.
void waitForSearchIdle();
// Aborts the search and waits, without a time limit, until the thread is idle.
void stopSearchAndWait();
// A WinBoard user move: a ponder search goes on (the move decides hit or
// miss); any other search is aborted and waited for, without a time limit.
void endSearchUnlessPondering();
// "?": the engine's own think (or a ponder search the opponent's move made a
// hit) moves now with what it has. An analysis and a ponder search still
// waiting for the opponent's move go on; an abort under way stays an abort.
void hurrySearch();
// "ping": hurries the engine's own think, as "?" does, again and again until
// the thread is idle or runs a search that owes no move (an analysis, or the
// ponder search on the opponent's time that follows the engine's move).
void hurryOwnSearchUntilDone();
// Analysis: 1200 s target, abort, at most 50 ms for the thread to be idle, then
// an analysis request.
void startAnalysis();

// UCI "go": a search other than a ponder search or an analysis is running or
// waiting to start; it goes on and nothing new starts.
bool ordinarySearchRuns();
// UCI "go" without "ponder": a ponder search or an analysis is ended first.
void endPonderOrAnalysis();
// UCI "ponderhit": turns a running ponder search into a timed one (with the
// time bonus) and returns true; false when no ponder search runs.
bool takePonderHit();
// UCI "stop": aborts the search and waits, as waitForSearchIdle does, for the
// thread to be idle; tells whether a search was running or requested and
// whether it announced its own move before it ended.
struct StoppedSearch {
    bool wasRunning;
    bool moveAnnounced;
};
StoppedSearch stopSearchForAnswer();

// After the opponent's move was made on currentPosition (under a claim): when
// a ponder search runs, it becomes a hit (the position is the one pondered on,
// byte for byte; the time bonus is added before the search can see the hit)
// or a miss (always a miss when the move ended the game: there is nothing to
// reply). Returns the new ponder state, or PonderNone when no ponder search
// was running.
int resolvePonderMove(bool gameEnded);

// Table size changes and clearing never free or wipe memory under a search:
// while the thread is busy they wait for it to come back idle.
void changeHashSize(int megabytes);
void clearHashWhenIdle();

// ---- Search thread ----

// The root search is about to play or announce its result: returns false when
// the search was aborted (nothing may be played or printed); otherwise the
// thread now commits, with the command thread kept off the game.
bool beginCommit();
