// Game-end lines: the result and its reason, one line per test that holds.
#include "shell/game_end.h"

#include <cstdio>

#include "board/gamerecord.h"
#include "shell/engine_state.h"
#include "shell/reports.h"

namespace {

constexpr int FiftyMoveLimit = 100;   // half-moves since the last capture or pawn move

void printResultLine(const char* result, const char* reason) {
    char line[96];
    std::snprintf(line, sizeof line, "%s {%s}\n", result, reason);
    writeOutputLine(line);
}

}  // namespace

void announceGameEnd(const Position& position) {
    const int side = position.sideToMove;
    const int status = mateStatus(position, side);
    if (status == Stalemated) printResultLine("1/2-1/2", "Draw by Stalemate");
    if (status == Checkmated) {
        if (side == Black)
            printResultLine("1-0", "White Mates");
        else
            printResultLine("0-1", "Black Mates");
    }
    // The misspelling is what front ends and logs have always seen.
    if (insufficientMaterial(position)) printResultLine("1/2-1/2", "Draw by Insufficent Material to Mate");
    if (fiftyMoveCount(position) >= FiftyMoveLimit) printResultLine("1/2-1/2", "Draw by 50 Move Rule");
    if (repetitionCount(position) > 1) printResultLine("1/2-1/2", "Draw by Repetition");
}

int gameEndResult(const Position& position) {
    const int side = position.sideToMove;
    const int status = mateStatus(position, side);
    if (status == Stalemated) return GameDrawn;
    if (status == Checkmated) return side == Black ? WhiteWon : BlackWon;
    if (repetitionCount(position) > 1 || fiftyMoveCount(position) >= FiftyMoveLimit) return GameDrawn;
    if (insufficientMaterial(position)) return GameDrawn;
    return GameInProgress;
}
