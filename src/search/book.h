#pragma once
#include "board/move.h"
#include "board/position.h"

// Start-up: loads the book named by activeGameOptions.bookFileName.
void loadOpeningBook();
// The root driver's book step: true with a move and its weight when the book
// has a move for the side to move.
bool pickBookMove(const Position& gamePosition, Move& move, int& weight);
// Book learning after a loss: the winner is the human's side.
void forgetLostLine(int winner);
