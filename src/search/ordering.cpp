/*
 * Turns a generated move list into the sequence the search walks, and keeps the killer, history
 * and principal variation tables. Captures are sorted and knight promotions added while captures
 * and quiet moves are still apart; mergeOrdered or orderEvasions then packs both parts into one
 * sequence, after which only the ordered accessors and sortByHistory apply. Cut-offs recorded in
 * Killer and History feed back into later ordering.
 */
#include "search/ordering.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "eval/tables.h"
#include "search/search_stack.h"
#include "search/search_state.h"

namespace {

constexpr int VictimWeight = 8;
constexpr int LongestChildLine = 50;

// Type 0 (an empty square, or the border) is worth nothing in the table itself.
int typeValue(int code) { return PieceValue[code & 7]; }

// Bits outside MoveKeyMask may differ and the moves still match.
bool sameMove(Move a, Move b) { return ((a ^ b) & MoveKeyMask) == 0; }

// Stable insertion sort of moves[0..count) by keys, largest first.
void insertionSort(int32_t* moves, int* keys, int count) {
    for (int i = 1; i < count; ++i) {
        int32_t move = moves[i];
        int key = keys[i];
        int j = i;
        // The strict comparison keeps equal keys in their generated order: with keys 3, 5, 5 the
        // first 5 passes the 3 and the second stops behind the first.
        for (; j > 0 && keys[j - 1] < key; --j) {
            moves[j] = moves[j - 1];
            keys[j] = keys[j - 1];
        }
        moves[j] = move;
        keys[j] = key;
    }
}

// RankOf is the same for both colours, so a black pawn one step from promotion stands on rank 2.
bool pawnOnSeventh(const Position& position, int from) {
    int code = position.board[from];
    if (code == WhitePawn) return RankOf[from] == 7;
    if (code == BlackPawn) return RankOf[from] == 2;
    return false;
}

void writeOrdered(MoveList& list, const Move* order, int count, int front) {
    std::copy(order, order + count, &list.entry[OrderedBase]);
    list.entry[0] = count;
    list.entry[1] = front;
}

}  // namespace

// Reads both pieces from the board, so the move must not have been made yet. A move to an empty
// square gets minus the attacker's value.
int captureSortKey(const Position& position, Move move) {
    return VictimWeight * typeValue(position.board[moveTo(move)]) - typeValue(position.board[moveFrom(move)]);
}

void orderCaptures(MoveList& list, const Position& position) {
    int count = list.captureCount();
    int keys[MaxCaptures + 1];
    int32_t* moves = &list.entry[CaptureBase + 1];
    for (int k = 0; k < count; ++k) keys[k] = captureSortKey(position, moves[k]);
    insertionSort(moves, keys, count);
}

// The capture entry stays as it is and a knight copy joins the quiet moves, so this has to run
// before the two parts are merged. It stops quietly once the quiet part is full.
void addKnightPromotions(MoveList& list, const Position& position) {
    int count = list.captureCount();
    for (int k = 1; k <= count && list.quietCount() < MaxQuiets; ++k) {
        Move move = list.capture(k);
        if (!pawnOnSeventh(position, moveFrom(move))) continue;
        // The old promotion bits are cleared first, because OR alone would blend them with the
        // knight code.
        Move knight = (move & ~PawnPromotionField) | (KnightPromotionField << 14);
        list.entry[QuietBase + ++list.quietCount()] = knight;
    }
}

namespace {

// Moves entries [from, from + count) of the list down to `to` (to <= from).
void shiftDown(MoveList& list, int to, int from, int count) {
    // memmove, because source and destination overlap when the shift is shorter than the run.
    if (count > 0 && to != from) std::memmove(&list.entry[to], &list.entry[from], sizeof(int32_t) * std::size_t(count));
}

}  // namespace

// Final order: hash move, captures, killer, remaining quiet moves. Hash move and killer are looked
// up among the generated moves, so one that was not generated here is dropped rather than
// searched.
void mergeOrdered(Move hashMove, MoveList& list, Move killer) {
    const int captures = list.captureCount(), quiets = list.quietCount();
    int hashCapture = 0, hashQuiet = 0, killerQuiet = 0;
    if (hashMove != NoMove) {
        for (int k = 1; k <= captures && !hashCapture; ++k)
            if (sameMove(list.capture(k), hashMove)) hashCapture = k;
        for (int k = 1; k <= quiets && !hashCapture && !hashQuiet; ++k)
            if (sameMove(list.quiet(k), hashMove)) hashQuiet = k;
    }
    // A killer equal to the hash move is ignored, otherwise the same move would be listed twice.
    if (killer != NoMove && !(hashMove != NoMove && sameMove(killer, hashMove)))
        for (int k = 1; k <= quiets && !killerQuiet; ++k)
            if (k != hashQuiet && sameMove(list.quiet(k), killer)) killerQuiet = k;

    // With room to spare in the capture part the sequence is built where the
    // moves stand: every move goes to an entry at or before its own, and the
    // two quiet moves taken to the front land before the quiet part. A full
    // capture part goes through a buffer.
    constexpr int RoomyCaptures = MaxCaptures - 1;
    if (captures <= RoomyCaptures) {
        int n = captures;
        // CaptureBase and OrderedBase must be the same index for this to work: captures start one
        // entry behind the front slot. With captures A B C and hash move B, B goes to the front
        // slot, A stays and C closes the gap, giving B A C.
        if (hashCapture) {
            const Move first = list.capture(hashCapture);
            shiftDown(list, CaptureBase + hashCapture, CaptureBase + hashCapture + 1, captures - hashCapture);
            list.entry[OrderedBase] = first;
        } else if (hashQuiet) {
            list.entry[OrderedBase] = list.quiet(hashQuiet);
            ++n;
        } else {
            // Without a hash move the captures slide down one entry to fill the front slot.
            shiftDown(list, OrderedBase, CaptureBase + 1, captures);
        }
        if (killerQuiet) list.entry[OrderedBase + n++] = list.quiet(killerQuiet);
        const int front = n;
        // The quiet moves in order, around the one or two taken to the front.
        int skipA = hashQuiet, skipB = killerQuiet;
        // Puts the lower used index first, as the runs below are copied in ascending order; 0
        // means no move to skip.
        if (skipA == 0 || (skipB != 0 && skipB < skipA)) std::swap(skipA, skipB);
        int next = 1;
        // With six quiet moves, killer 2 and hash move 5, the loop copies move 1, then 3 to 4, and
        // the call after it copies 6.
        for (const int skip : {skipA, skipB}) {
            if (skip == 0) continue;
            shiftDown(list, OrderedBase + n, QuietBase + next, skip - next);
            n += skip - next;
            next = skip + 1;
        }
        shiftDown(list, OrderedBase + n, QuietBase + next, quiets + 1 - next);
        n += quiets + 1 - next;
        list.entry[0] = n;
        list.entry[1] = front;
        return;
    }

    // Reached only when the capture part is full; it yields the same order as the path above.
    Move order[MaxCaptures + MaxQuiets];
    int n = 0;
    if (hashCapture) order[n++] = list.capture(hashCapture);
    if (hashQuiet) order[n++] = list.quiet(hashQuiet);
    for (int k = 1; k <= captures; ++k)
        if (k != hashCapture) order[n++] = list.capture(k);
    if (killerQuiet) order[n++] = list.quiet(killerQuiet);
    const int front = n;
    for (int k = 1; k <= quiets; ++k)
        if (k != hashQuiet && k != killerQuiet) order[n++] = list.quiet(k);
    writeOrdered(list, order, n, front);
}

// Only a capture is brought forward as hash move; a quiet one keeps its generated place. No killer
// is used, so the front count is just the captures.
void orderEvasions(MoveList& list, Move hashMove) {
    const int captures = list.captureCount(), quiets = list.quietCount();
    int hashCapture = 0;
    if (hashMove != NoMove)
        for (int k = 1; k <= captures && !hashCapture; ++k)
            if (sameMove(list.capture(k), hashMove)) hashCapture = k;
    Move order[MaxCaptures + MaxQuiets];
    int n = 0;
    if (hashCapture) order[n++] = list.capture(hashCapture);
    for (int k = 1; k <= captures; ++k)
        if (k != hashCapture) order[n++] = list.capture(k);
    for (int k = 1; k <= quiets; ++k) order[n++] = list.quiet(k);
    writeOrdered(list, order, n, captures);
}

// Needs a merged list; the front moves are left untouched. side is 1 or 2 and picks the row.
void sortByHistory(MoveList& list, int side) {
    const int first = frontCount(list), count = orderedCount(list) - first;
    if (count < 2) return;
    const uint32_t* row = History[side - 1];
    int32_t* moves = &orderedSlot(list, first);
    // History counters are unsigned; compare them as such.
    for (int i = 1; i < count; ++i) {
        int32_t move = moves[i];
        // The mask needs HistorySize to be a power of two; moves with equal low bits share a
        // counter.
        uint32_t key = row[move & (HistorySize - 1)];
        int j = i;
        for (; j > 0 && row[moves[j - 1] & (HistorySize - 1)] < key; --j) moves[j] = moves[j - 1];
        moves[j] = move;
    }
}

void updateKillerHistory(Move bestMove, int depth, int ply, int side, const Position& position) {
    if (bestMove == NoMove) return;
    // The board must predate the move, since afterwards the mover itself would occupy the
    // destination and nothing would be recorded.
    if (position.board[moveTo(bestMove)] != Empty) return;
    Killer[ply] = bestMove;
    constexpr int HistoryMinDepth = 3;
    // Deeper cut-offs weigh more: depth 3 adds 10, depth 10 adds 101, and depth 2 sets only the
    // killer.
    if (depth >= HistoryMinDepth) History[side - 1][bestMove & (HistorySize - 1)] += depth * depth + 1;
}

Move pvMoveWord(Move move, bool captures, int checkValue) {
    return move | (captures ? PvCaptureFlag : 0) | (checkValue != 0 ? PvCheckFlag : 0);
}

// Without a marker the child's record is copied, so call this before another search at ply + 1
// overwrites it.
void updatePv(int ply, Move move, int markerCode, int checkValue, const Position& position) {
    PvRecord& record = PvTable[ply];
    record.moves[0] = pvMoveWord(move, position.board[moveTo(move)] != Empty, checkValue);
    if (markerCode != 0) {
        record.moves[1] = PvMarkerQuiescence - markerCode;
        record.length = 2;
        return;
    }
    int childLength = 0;
    if (ply + 1 < PlyRecords) {
        const PvRecord& child = PvTable[ply + 1];
        // The clamp bounds the copy, so this record holds at most 51 entries; an empty child line
        // leaves just the move.
        childLength = std::clamp<int>(child.length, 0, LongestChildLine);
        std::copy(child.moves, child.moves + childLength, record.moves + 1);
    }
    record.length = childLength + 1;
}

// A parent that copies this record ends its own line with the marker, right after its move.
void setPvMarker(int ply, int marker) {
    PvTable[ply].length = 1;
    PvTable[ply].moves[0] = marker;
}
