#include "shell/winboard_game.h"

#include <cstring>

#include "board/gamerecord.h"
#include "board/notation.h"
#include "search/book.h"
#include "search/timeman.h"
#include "shell/engine_state.h"
#include "shell/game_end.h"
#include "shell/logs.h"
#include "shell/search_thread.h"

namespace {

constexpr float CentisecondsToSeconds = 0.01f;
constexpr int MinimumLoggedPly = 3;   // at least two half-moves were played

// "st" replaces the level budget until the next "level"; the clock is not
// consulted then (front ends send the move's own time as the clock).
void budgetFromWinboardClock() {
    const float perMove = secondsPerMove;
    if (perMove > 0.0f)
        fixedTimeBudget(perMove);
    else
        levelBudget(currentPosition.ply, engineClockCs * CentisecondsToSeconds, levelMoves, levelIncrement);
}

// The reader also sets the promotion choice and the trade square the search
// uses; a rejected text must not leave them changed.
bool isLegalMoveText(const char* text) {
    if (!recordHasRoom(currentPosition)) return false;   // no game goes on that long
    const int promotion = pendingPromotion;
    const int tradeSquare = lastTradeSquare;
    Position trial = currentPosition;
    if (readMove(text, trial, 0, nullptr) == 1) return true;
    pendingPromotion = promotion;
    lastTradeSquare = tradeSquare;
    return false;
}

}  // namespace

void playUserMove(const char* line) {
    GameStateClaim claim;
    // Tried on a copy first, so that a mistyped move neither stops an
    // analysis nor changes the running search's budget or the game state.
    if (!isLegalMoveText(line)) return;
    // Only a ponder search goes on while the opponent's move is made: the
    // move decides hit or miss. An analysis writes the key history of the
    // plies it visits, the root's included, and a think search would commit
    // its own move over this one: either is over before the move is recorded.
    endSearchUnlessPondering();
    budgetFromWinboardClock();
    gameState = GameInProgress;
    if (readMove(line, currentPosition, 1, nullptr) != 1) return;
    // Judged on a copy: once a ponder search hears of the move, the search
    // thread may commit its reply to currentPosition.
    const Position after = currentPosition;
    const int result = gameEndResult(after);
    if (result != GameInProgress) {
        gameState = result;
        resolvePonderMove(true);
        announceGameEnd(after);
        return;
    }
    resolvePonderMove(false);
    // Nothing starts while the ponder search goes on (hit) or the thread
    // thinks again on the real position (miss).
    startSearch(RequestThink);
    if (analyzeMode == 1) startAnalysis();
}

void goCommand() {
    analyzeMode = 0;
    stopSearchAndWait();
    GameStateClaim claim;
    // Read after the search has ended: a move it was committing counts.
    humanSide = otherSide(currentPosition.sideToMove);
    budgetFromWinboardClock();
    gameState = GameInProgress;
    const int result = gameEndResult(currentPosition);
    if (result != GameInProgress) {
        gameState = result;
        return;
    }
    startSearch(RequestThink);
}

void takeBack(int halfMoves) {
    // Every search ends first: an analysis restarts below, and a think or
    // ponder search was about a position that is being taken back.
    stopSearchAndWait();
    GameStateClaim claim;
    const int plyBefore = currentPosition.ply;
    currentPosition = gameStartPosition;
    int replay = plyBefore - 1 - halfMoves;
    int recorded = currentGame.moveCount;
    if (recorded > GameRecordCapacity) recorded = GameRecordCapacity;
    if (replay > recorded) replay = recorded;
    // Entries below the set-up ply are empty and are not read as moves.
    for (int i = 0; i < replay; ++i) readMove(currentGame.moveText[i], currentPosition, 0, nullptr);
    // The taken-back moves leave the record, so a later log shows the game as played.
    const int kept = currentPosition.ply - 1;
    if (currentGame.moveCount > kept) currentGame.moveCount = kept > 0 ? kept : 0;
    if (analyzeMode == 1) startAnalysis();
}

void resultCommand(const char* line) {
    int result = GameDrawn;   // also "1/2-1/2", "*" and anything unrecognised
    if (std::strstr(line, "1-0"))
        result = WhiteWon;
    else if (std::strstr(line, "0-1"))
        result = BlackWon;
    // The search is stopped before the log is written: the record must not
    // change under the log, nor a late commit put the game back in progress.
    waitForSearchIdle();
    GameStateClaim claim;
    gameState = result;
    if (currentPosition.ply >= MinimumLoggedPly && activeGameOptions.logGames == 1) appendPgn(result);
    if ((result == WhiteWon || result == BlackWon) && result == humanSide) {
        // Book learning after a loss: the search thread reads the book at the
        // start of every search, so it must be idle while entries change.
        waitForSearchIdle();
        forgetLostLine(engineBook, result, gameStartPosition, currentGame, currentPosition.ply);
    }
}
