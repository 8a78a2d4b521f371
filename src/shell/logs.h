#pragma once
#include "board/move.h"
#include "board/position.h"

// Appends the current game to "WinboardGames.pgn" (result 1, 2, 3, else "*").
void appendPgn(int resultCode);
// Appends the two error lines to "errorlog.txt" (an impossible position).
void writeErrorLog(const Position& position, Move move);
