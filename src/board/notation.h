#pragma once
// Reading moves from text (coordinate and algebraic) and printing them.
#include <atomic>

#include "board/gamerecord.h"
#include "board/move.h"
#include "board/position.h"

extern std::atomic<int> pendingPromotion;   // piece type the next matched move promotes to
extern std::atomic<int> lastTradeSquare;    // destination of the last even trade entered, 0 = none

// 1 when a move was played. record = 1 also enters it in game (null: the
// current game); a move the record has no room for is then not played.
int readMove(const char* text, Position& position, int record, GameRecord* game);
void scanMoveText(const char* text, const Position& position, int& fromFile, int& fromRow,
                  int& toFile, int& toRow, int& piece);
int playMatchingMove(Position& position, int fromFile, int fromRow, int toFile, int toRow, int side,
                     int piece, int record, GameRecord* game, int& outFrom, int& outTo);
// Plays the legal move whose low 16 bits equal move's, promoting to
// movePromotion(move); 1 when found. record as for readMove (current game).
int playMoveCode(Position& position, Move move, int record);

constexpr int MoveTextStyleCompact = 0, MoveTextStyleLong = 1, MoveTextStyleCoordinate = 2;
// Returns the number of characters written (out holds at least 16).
int formatMove(char* out, int code, int style);
// Coordinate form with a lower-case promotion letter, as UCI requires ("e7e8q ").
int formatUciMove(char* out, int code);
void formatLongMove(char* out, int from, int to, const Position& position);

// Writes a board square as a file letter and a rank digit; returns the end.
inline char* writeSquare(char* out, int square) {
    out[0] = static_cast<char>('a' + (square - 22) % 10);
    out[1] = static_cast<char>('8' - (square - 22) / 10);
    return out + 2;
}
