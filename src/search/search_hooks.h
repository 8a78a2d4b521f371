#pragma once
// The search reaches the protocol layer only through these calls, which the
// shell fills in at start-up. Until then they do nothing (a commit always
// goes ahead), so tools and tests can search without a front end. Every hook
// runs on the search thread.
#include <cstdint>

#include "board/move.h"
#include "board/position.h"

struct SearchHooks {
    // The thinking or "info" line of the root principal variation (lowerBound
    // 0) or of a root move that just failed high (lowerBound 1); withProgress
    // adds the analysis line with the next depth.
    void (*reportLine)(int depth, int score, int timeCs, uint32_t nodes, int lowerBound, int withProgress);
    // The search starts root move index (from 0).
    void (*reportRootMove)(int index, int move, int score, int bestMove);
    // Whether finished iterations are reported at all.
    bool (*reportsIterations)();
    // The search is about to play or announce its result: false when it was
    // aborted (nothing may be played or printed); otherwise the search thread
    // now commits, with the command thread kept off the game.
    bool (*beginCommit)();
    // The engine's answer to a search for a move: played (NoMove when there
    // was none) took the game from before to after.
    void (*announceMove)(Move played, const Position& before, const Position& after);
    // After the engine's move in a game that goes on: the resign and draw
    // rules for score (White's view) and what they make the engine say.
    void (*afterMove)(int score, int engineSide, const Position& after);
    // Every game-end line that holds for the position.
    void (*announceGameEnd)(const Position& position);
};
extern SearchHooks searchHooks;
