#pragma once
#include <cstdint>

#include "board/move.h"
#include "board/position.h"

// Plays a move in place, updating every derived field except the hash keys.
// changedSquares/priorContents receive up to four touched squares (one per
// byte) and their previous contents. Returns the move class. A move onto a
// king is an impossible position: the installed reporter writes it down, then
// the process ends with status 2.
int makeMove(Position& position, Move move, uint32_t& changedSquares, uint32_t& priorContents,
             int promotionPiece);

// Puts back what makeMove changed on the board (the caller restores the rest
// of the record from its own saved copy).
void restoreSquares(Position& position, uint32_t changedSquares, uint32_t priorContents);

// Who records an impossible position before the process ends (the shell
// installs its error-log writer at start-up; with none installed the process
// only ends).
using ImpossibleMoveReporter = void (*)(const Position& position, Move move);
void setImpossibleMoveReporter(ImpossibleMoveReporter reporter);
