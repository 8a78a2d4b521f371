#pragma once
// The WinBoard commands that change the game: the opponent's move, "go",
// the take-backs and "result". Main thread only.

// Plays the move text of a user-move line; an illegal or unreadable move
// leaves every piece of state as it was.
void playUserMove(const char* line);
void goCommand();
// Takes back the given number of half-moves by replaying the rest of the game.
void takeBack(int halfMoves);
void resultCommand(const char* line);
