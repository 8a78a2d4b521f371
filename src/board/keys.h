#pragma once
// Hash keys: fixed pseudo-random tables filled from a fixed seed, so the keys
// of a position are the same in every run and both builds (the book file
// depends on them).
#include <cstdint>

#include "board/position.h"

extern uint32_t BlackPawnKeys[128];
extern uint32_t WhitePawnKeys[128];
extern uint32_t IndexKeys[128][16];
extern uint32_t LockKeys[128][16];

// The engine's random generator: x = x * 214013 + 2531011, drawing bits 16..30.
void seedRandom(uint32_t seed);
int drawRandom();            // 0..32767
uint32_t nextKeyWord();      // three draws combined into one key word

// Fills the four tables from seed 33731, then reseeds from the process clock.
void keyRandom();

inline uint32_t flatIndexKey(int n) { return (&IndexKeys[0][0])[n]; }
inline uint32_t sideIndexWord() { return IndexKeys[0][8]; }
inline uint32_t sideLockWord() { return LockKeys[0][8]; }
inline uint32_t castlingWord(const Position& p) { return flatIndexKey(8 * p.blackCastleLost + p.whiteCastleLost); }
inline uint32_t epWord(const Position& p) { return flatIndexKey(p.epSquare); }

// From scratch.
uint32_t boardIndexKey(const Position& position);
uint32_t boardLockKey(const Position& position);
uint32_t fullIndexKey(const Position& position);   // board index key ^ castling ^ en passant
int32_t computePawnKey(const Position& position);

// The full index key from the keys kept in the record (indexKey maintained).
inline uint32_t fullIndexKeyFromRecord(const Position& p) { return p.indexKey ^ castlingWord(p) ^ epWord(p); }

// After makeMove: updates indexKey and lockKey from the change list and
// XORs both side words.
void updateKeys(Position& position, uint32_t changedSquares, uint32_t priorContents);
