#pragma once
// Appending moves to a move list and walking slider rays: the small pieces the
// generators and the mate-in-one test share. A full part never receives a
// write: a capture that does not fit its part goes on in the quiet part, and a
// move that does not fit the quiet part is dropped.
#include "board/colour.h"
#include "board/move.h"
#include "board/position.h"

inline void appendQuiet(MoveList& list, Move move) {
    if (list.entry[0] < MaxQuiets) list.entry[QuietBase + ++list.entry[0]] = move;
}

inline void addQuiet(MoveList& list, int to, int base) { appendQuiet(list, to * 128 + base); }

inline void addCapture(MoveList& list, int to, int base) {
    if (list.entry[1] < MaxCaptures) list.entry[CaptureBase + ++list.entry[1]] = to * 128 + base;
    else addQuiet(list, to, base);
}

inline void clearCounts(MoveList& list) {
    list.entry[0] = 0;
    list.entry[1] = 0;
    list.entry[ExtensionCarryEntry] = 0;
}

// base: the from square, the slot shifted left by 16, and the promotion field
// for pawns.
inline int moveBase(int from, int slot) { return from + (slot << 16); }

// Every empty square along step is a quiet move; the first occupied square a
// capture when it holds an enemy piece.
template <int Side>
inline void walkAll(const uint8_t* board, MoveList& list, int from, int step, int base) {
    int to = from + step;
    while (board[to] == Empty) {
        addQuiet(list, to, base);
        to += step;
    }
    if (Colour<Side>::isEnemy(board[to])) addCapture(list, to, base);
}

template <int Side>
inline void walkCaptures(const uint8_t* board, MoveList& list, int from, int step, int base) {
    int to = from + step;
    while (board[to] == Empty) to += step;
    if (Colour<Side>::isEnemy(board[to])) addCapture(list, to, base);
}
