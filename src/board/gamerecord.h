#pragma once
// The game record: move texts by ply and the repetition-key history.
#include <atomic>
#include <cstdint>

#include "board/move.h"
#include "board/position.h"

// The fifty-move rule bounds a game at 5,949 moves (11,898 half-moves): the
// record holds every move of any such game, from the start or a set-up, and
// a move made at a ply beyond it is refused rather than left out, so that
// every rule reading the record is exact. The key history has room beyond
// the last game ply for the plies a search visits (lines are at most 53 deep).
constexpr int GameRecordCapacity = 12000;   // half-moves; the move at ply k is entry k - 1
constexpr int SearchKeyRoom = 64;
constexpr int KeyHistorySize = GameRecordCapacity + 2 + SearchKeyRoom;
constexpr int MoveTextSize = 8;   // seven characters and a zero

struct GameRecord {
    int32_t moveCount;
    char moveText[GameRecordCapacity][MoveTextSize];
};
extern GameRecord currentGame;
extern uint32_t RepetitionKeys[KeyHistorySize];

// Game states.
constexpr int WhiteWon = 1, BlackWon = 2, GameDrawn = 3, GameInProgress = 4;
// The current game's state and the time each side has used in it, kept up
// to date as its moves are recorded (read by the protocols and the PGN log).
extern std::atomic<int> gameState;
extern std::atomic<int> whiteClockCs;
extern std::atomic<int> blackClockCs;
extern std::atomic<int> lastMoveTicks;      // process clock, ms, of the last recorded move

constexpr Move NullMoveRecord = -1;

void clearGameRecord(GameRecord* game);   // null: the current game
// Whether the record has an entry for a move made from before; the move
// readers refuse to play a recorded move without one.
inline bool recordHasRoom(const Position& before) { return before.ply >= 1 && before.ply <= GameRecordCapacity; }
void recordMove(GameRecord* game, Move move, const Position& before);   // promotes to pendingPromotion
void recordMoveAs(GameRecord* game, Move move, const Position& before, int promotionPiece);
// The seven-character text of a move made from before (promotion from pendingPromotion).
void moveText(char* out, Move move, const Position& before);
void moveTextAs(char* out, Move move, const Position& before, int promotionPiece);
// The key repetitions are compared by: the full index key from scratch.
uint32_t repetitionKey(const Position& position);
int repetitionCount(const Position& position);
constexpr int HasLegalMove = 0, Checkmated = 1, Stalemated = 2;
int mateStatus(const Position& position, int side);
bool insufficientMaterial(const Position& position);
int fiftyMoveCount(const Position& position);
