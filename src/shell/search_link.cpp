#include "shell/search_link.h"

#include <cstdio>
#include <cstring>

#include "board/gamerecord.h"
#include "board/notation.h"
#include "search/root_rules.h"
#include "search/search_hooks.h"
#include "search/tt.h"
#include "shell/engine_state.h"
#include "shell/game_end.h"
#include "shell/reports.h"
#include "shell/search_thread.h"

namespace {

void printLine(const char* text) { writeOutputLine(text); }

// The reply the engine expects after its move, when it is legal there.
Move expectedReply(const Position& after) {
    Move reply = lookupTableMove(after);
    if (reply == NoMove) return NoMove;
    Position probe = after;
    return probeMove(probe, reply) ? reply : NoMove;
}

void announceUci(Move best, const Position& after) {
    char line[64];
    if (best == NoMove) {
        printLine("bestmove 0000\n");
        return;
    }
    char bestText[16], replyText[16], ponderText[24] = "";
    formatUciMove(bestText, best);
    Move reply = expectedReply(after);
    if (reply != NoMove) {
        formatUciMove(replyText, reply);
        std::snprintf(ponderText, sizeof ponderText, "ponder %s", replyText);
    }
    std::snprintf(line, sizeof line, "bestmove %s %s\n", bestText, ponderText);
    printLine(line);
}

void announceWinboard(Move played, const Position& before) {
    char text[MoveTextSize];
    const int ply = before.ply;
    // A record that is full keeps no more texts: the move is named directly.
    if (currentGame.moveCount == ply && ply >= 1 && ply <= GameRecordCapacity)
        std::memcpy(text, currentGame.moveText[ply - 1], MoveTextSize);
    else
        moveText(text, played, before);
    text[MoveTextSize - 1] = '\0';
    char line[32];
    std::snprintf(line, sizeof line, "move %s\n", text);
    printLine(line);
}

// UCI always answers with "bestmove" ("0000" without a move); WinBoard names
// only a move that was played.
void announceMove(Move played, const Position& before, const Position& after) {
    if (uciMode == 1) {
        announceUci(played, after);
        uciSearchPending = 0;
    } else if (played != NoMove) {
        announceWinboard(played, before);
    }
}

void afterMove(int score, int engineSide, const Position& after) {
    const EndOfMovePolicy policy{activeGameOptions.resignEnabled, activeGameOptions.offerDrawEnabled, humanSide};
    const int verdict = endOfMoveRules(score, engineSide, after, policy);
    // "resign" and "offer draw" are WinBoard lines; a UCI front end has no use for them.
    if (uciMode == 1) return;
    if (verdict == SayResign) printLine("resign\n");
    else if (verdict == SayOfferDraw) printLine("offer draw\n");
}

// Once the engine is quitting, finished iterations are no longer reported.
bool reportsIterations() { return engineRunning == 1; }

}  // namespace

int probeMove(Position& position, Move move) {
    const int promotion = pendingPromotion;
    const int tradeSquare = lastTradeSquare;
    const int played = playMoveCode(position, move, 0);
    pendingPromotion = promotion;
    lastTradeSquare = tradeSquare;
    return played;
}

void connectSearchToShell() {
    searchHooks = {reportLine, reportRootMove, reportsIterations, beginCommit, announceMove, afterMove, announceGameEnd};
}
