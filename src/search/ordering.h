#pragma once
// Move ordering for the search: captures by victim and attacker, hash move,
// killer, quiet moves (sorted by history near the root), and the principal
// variation bookkeeping.
#include "board/move.h"
#include "board/position.h"

// An ordered list keeps one sequence: entry 0 the total count, entry 1 the
// number of front moves (hash move, captures, killer), and the moves in search
// order from entry OrderedBase on. checkInfo and extensionCarry keep their
// entries.
constexpr int OrderedBase = 2;
inline int orderedCount(const MoveList& list) { return list.entry[0]; }
inline int frontCount(const MoveList& list) { return list.entry[1]; }
inline Move orderedMove(const MoveList& list, int index) { return list.entry[OrderedBase + index]; }
inline int32_t& orderedSlot(MoveList& list, int index) { return list.entry[OrderedBase + index]; }

// 8 × victim value − attacker value, by piece type; an empty destination counts 0.
int captureSortKey(const Position& position, Move move);

// Generated lists (captures and quiet moves still apart):
void orderCaptures(MoveList& list, const Position& position);
void addKnightPromotions(MoveList& list, const Position& position);
void mergeOrdered(Move hashMove, MoveList& list, Move killer);
void orderEvasions(MoveList& list, Move hashMove);

// Ordered lists: sorts the moves from the first quiet one to the end.
void sortByHistory(MoveList& list, int side);

// Cut-off bookkeeping; position is the one before the move (captures are not recorded).
void updateKillerHistory(Move bestMove, int depth, int ply, int side, const Position& position);

// The scratch record of the tentative line of a root move that failed high.
constexpr int RootFailHighRecord = 50;

// Principal variation codes: 0 = the child's line follows; otherwise the line
// ends after the move with the marker 254 − code.
constexpr int PvFromTable = 1, PvDraw = 2, PvMateInOne = 4;
// position is the one before the move (for the capture flag).
void updatePv(int ply, Move move, int markerCode, int checkValue, const Position& position);
// A record holding nothing but an end marker (mate, draw, quiescence).
void setPvMarker(int ply, int marker);
// The move word as principal variations keep it, with the capture and check flags.
Move pvMoveWord(Move move, bool captures, int checkValue);
