/*
 * Builds a node's move list in two stages. The first orders the captures with a quiet hash move
 * and killer and notes on the ply record what is owed; the second writes the remaining quiet moves
 * behind them. The same quiet-move rules are coded three times, to test one move, to write them
 * all and to count them, so a change to one must be made in all three or the stages disagree. No
 * quiet move is tested here for leaving its own king attacked.
 */
#include "search/deferred_quiets.h"

#include "board/attacks.h"
#include "board/colour.h"
#include "board/geometry.h"
#include "board/movegen.h"
#include "search/ordering.h"

namespace {

// The counts that matter to the search: one, two, or three and more.
constexpr int CountedMoves = 3;

// Compares only the bits under MoveKeyMask, so words that differ elsewhere still count as the same
// move.
bool sameMove(Move a, Move b) { return ((a ^ b) & MoveKeyMask) == 0; }

// The rules for one side, fixed at compile time; squares, ranks and castling words all derive from
// Side.
template <int Side>
struct Quiets {
    using C = Colour<Side>;
    static constexpr int forward = C::forward;
    static constexpr int kingHome = Side == White ? E1 : E8;
    static constexpr Move shortCastle = Side == White ? WhiteShortCastle : BlackShortCastle;
    static constexpr Move longCastle = Side == White ? WhiteLongCastle : BlackLongCastle;
    // The piece each fixed slot (knights to king) always holds.
    static constexpr int fixedTypes[8] = {KnightType, KnightType, BishopType, BishopType,
                                          RookType,   RookType,   QueenType,  KingType};

    // The generator's castling conditions (the side is not in check).
    static bool canCastleShort(const Position& position) {
        // Only the square the king crosses is tested for attack, not the one it lands on.
        const uint8_t* board = position.board;
        return board[kingHome] == C::king && !(C::castleLost(position) & KingsideLost) &&
               board[kingHome + 1] == Empty && board[kingHome + 2] == Empty && board[kingHome + 3] == C::rook &&
               !isAttacked(position, kingHome + 1, Side);
    }
    static bool canCastleLong(const Position& position) {
        // Three squares must be empty on this side, as the rook also passes the one next to its
        // corner; that square may be attacked.
        const uint8_t* board = position.board;
        return board[kingHome] == C::king && !(C::castleLost(position) & QueensideLost) &&
               board[kingHome - 1] == Empty && board[kingHome - 2] == Empty && board[kingHome - 3] == Empty &&
               board[kingHome - 4] == C::rook && !isAttacked(position, kingHome - 1, Side);
    }

    // A pawn slot can hold a promoted piece, so its type is read from the low three bits on the
    // board; from the first knight slot on, the slot alone decides.
    static int typeInSlot(const Position& position, int slot, int from) {
        return slot <= LastPawnSlot ? position.board[from] & 7 : fixedTypes[slot - FirstKnightSlot];
    }

    // On this ten-wide board a step of 1 or 10 runs along a rank or file, and 9 or 11 along a
    // diagonal. A knight or king type gives false.
    static bool slidesAlong(int type, int step) {
        const int length = step < 0 ? -step : step;
        const bool orthogonal = length == 1 || length == 10;
        const bool diagonal = length == 9 || length == 11;
        if (type == RookType) return orthogonal;
        if (type == BishopType) return diagonal;
        return type == QueenType && (orthogonal || diagonal);
    }

    static Move word(const Position& position, Move move) {
        const Move key = move & MoveKeyMask;
        const int from = moveFrom(move), to = moveTo(move), field = (key >> 14) & 3;
        // Castling words carry a code instead of a from square, so they must be settled before
        // from is used as a board index.
        if (from >= WhiteShortCastleCode) {
            if (key == (shortCastle & MoveKeyMask) && canCastleShort(position)) return shortCastle;
            if (key == (longCastle & MoveKeyMask) && canCastleLong(position)) return longCastle;
            return NoMove;
        }
        // Both fields are seven bits wide and can exceed the board in an arbitrary word; this
        // check keeps the reads below in range.
        if (from >= BoardCells || to >= BoardCells) return NoMove;
        const uint8_t* board = position.board;
        // An occupied target means a capture, which is never quiet. The later branches rely on the
        // target being empty and do not test it again.
        if (!C::isOwn(board[from]) || board[to] != Empty) return NoMove;
        // The slot is looked up in the piece list, not taken from move, since a word from another
        // position may name another slot.
        const uint8_t* pieces = C::pieces(position);
        int slot = 0;
        while (slot <= KingSlot && pieces[slot] != from) ++slot;
        if (slot > KingSlot) return NoMove;
        const int type = typeInSlot(position, slot, from);
        if (type == PawnType) {
            // Every pawn move carries the queen's promotion field; a push from
            // the seventh rank goes with the captures.
            const int rank = C::relativeRank(RankOf[from]);
            if (field != 3 || rank == 7) return NoMove;
            const bool single = to == from + forward;
            // The target is known to be empty, so a double step needs only the crossed square
            // tested.
            const bool twice = rank == 2 && to == from + 2 * forward && board[from + forward] == Empty;
            if (!single && !twice) return NoMove;
        } else {
            if (field != 0) return NoMove;
            const int difference = to - from;
            if (type == KnightType) {
                if (!KnightStepAt[difference]) return NoMove;
            } else if (type == KingType) {
                // The slot test turns down a king standing in a pawn slot, matching emit and
                // countUpTo.
                if (slot != KingSlot || !KingStepAt[difference]) return NoMove;
            } else {
                // The step leads from from towards to and is 0 when they share no line. The zero
                // test must come first, or the walk would never reach to.
                const int step = DirectionTable[to][from];
                if (step == 0 || !slidesAlong(type, step)) return NoMove;
                for (int square = from + step; square != to; square += step)
                    if (board[square] != Empty) return NoMove;
            }
        }
        // Rebuilt with the slot found above, so the result equals the word emit would write for
        // this move.
        return makeMoveCode(from, to, slot, field);
    }

    // The quiet moves in the generator's order (castling, slots 0..7,
    // knights, bishops, rooks, queen, king; steps in the orders of the step
    // tables), written from out on; returns their number. The hash move and
    // the killer already at the front are left out.
    static int emit(const Position& position, int32_t* out, Move skipA, Move skipB) {
        const uint8_t* board = position.board;
        int n = 0;
        // NoMove as a skip means there is nothing to leave out and is never compared.
        const auto add = [&](Move move) {
            if ((skipA == NoMove || !sameMove(move, skipA)) && (skipB == NoMove || !sameMove(move, skipB)))
                out[n++] = move;
        };
        if (canCastleShort(position)) add(shortCastle);
        if (canCastleLong(position)) add(longCastle);
        // base holds the from square and the slot, and the target is added times 128. From 35 to
        // 56 in slot 8 gives 56 * 128 + 35 + (8 << 16) = 531491.
        const auto steps = [&](int from, int base, const int* table, int count) {
            for (int k = 0; k < count; ++k)
                if (board[from + table[k]] == Empty) add((from + table[k]) * 128 + base);
        };
        // The slide ends at the first cell that is not Empty, so the border cells must never read
        // as Empty.
        const auto slides = [&](int from, int base, const int* table, int count) {
            for (int k = 0; k < count; ++k)
                for (int to = from + table[k]; board[to] == Empty; to += table[k]) add(to * 128 + base);
        };
        const auto piece = [&](int from, int base, int type) {
            switch (type) {
            case KnightType: steps(from, base, KnightSteps, 8); break;
            case BishopType: slides(from, base, DiagonalSteps, 4); break;
            case RookType: slides(from, base, OrthogonalSteps, 4); break;
            case QueenType: slides(from, base, QueenSteps, 8); break;
            default: break;
            }
        };
        const uint8_t* pieces = C::pieces(position);
        for (int slot = FirstPawnSlot; slot <= LastPawnSlot; ++slot) {
            const int from = pieces[slot];
            if (from == EmptySlot) continue;
            const int type = board[from] & 7;
            const int base = from + (slot << 16);
            // A promoted piece in a pawn slot moves by its real type but keeps its pawn slot in
            // the word.
            if (type != PawnType) {
                piece(from, base, type);
                continue;
            }
            const int ahead = from + forward;
            const int rank = C::relativeRank(RankOf[from]);
            // A blocked pawn has no double step either, so one test ends both. Pushes from the
            // seventh rank belong to the captures.
            if (board[ahead] != Empty || rank == 7) continue;
            add(ahead * 128 + base + PawnPromotionField);
            if (rank == 2 && board[ahead + forward] == Empty) add((ahead + forward) * 128 + base + PawnPromotionField);
        }
        for (int slot = FirstKnightSlot; slot < KingSlot; ++slot) {
            const int from = pieces[slot];
            if (from != EmptySlot) piece(from, from + (slot << 16), fixedTypes[slot - FirstKnightSlot]);
        }
        const int king = pieces[KingSlot];
        if (king != EmptySlot) steps(king, king + (KingSlot << 16), KingSteps, 8);
        return n;
    }

    // Whole pieces are counted before the limit is looked at again, so count can overshoot and is
    // cut at the end: with limit 3, a pawn with two pushes and a knight with four moves count 6
    // and return 3.
    static int countUpTo(const Position& position, int limit) {
        const uint8_t* board = position.board;
        const uint8_t* pieces = C::pieces(position);
        int count = 0;
        for (int slot = FirstPawnSlot; slot <= KingSlot && count < limit; ++slot) {
            const int from = pieces[slot];
            if (from == EmptySlot) continue;
            const int type = typeInSlot(position, slot, from);
            switch (type) {
            case PawnType: {
                const int rank = C::relativeRank(RankOf[from]);
                if (rank == 7 || board[from + forward] != Empty) break;
                ++count;
                if (rank == 2 && board[from + 2 * forward] == Empty) ++count;
                break;
            }
            case KnightType:
                for (int step : KnightSteps) count += board[from + step] == Empty;
                break;
            case KingType:
                // A king in a pawn slot has no moves in the generator.
                if (slot == KingSlot)
                    for (int step : KingSteps) count += board[from + step] == Empty;
                break;
            case BishopType:
            case RookType:
            case QueenType:
                // One walk over the queen's steps serves all three sliders, with slidesAlong
                // filtering out the steps a rook or bishop lacks.
                for (int step : QueenSteps) {
                    if (!slidesAlong(type, step)) continue;
                    for (int square = from + step; board[square] == Empty; square += step) ++count;
                }
                break;
            default: break;
            }
        }
        // Castling is counted last, so its attack test runs only when the pieces fell short of the
        // limit.
        if (count < limit && canCastleShort(position)) ++count;
        if (count < limit && canCastleLong(position)) ++count;
        return count < limit ? count : limit;
    }
};

// Ranks here are absolute, not relative: a black pawn about to promote stands on rank 2.
bool pawnOnSeventh(const Position& position, int from) {
    const int code = position.board[from];
    if (code == WhitePawn) return RankOf[from] == 7;
    if (code == BlackPawn) return RankOf[from] == 2;
    return false;
}

}  // namespace

template <int Side>
Move generatedQuietWord(const Position& position, Move move) {
    return Quiets<Side>::word(position, move);
}

template <int Side>
int quietMovesUpTo(const Position& position, int limit) {
    return Quiets<Side>::countUpTo(position, limit);
}

template <int Side>
bool orderFrontDeferringQuiets(Position& position, PlyRecord& record, Move hashMove, Move killer) {
    MoveList& list = record.list;
    // The capture part comes out as in the whole list: the same moves, and
    // after the stable sort the same order (a pawn's push to the last rank,
    // which the two generators place differently among its captures, never
    // reaches a deferred node).
    generateCapturesFor<Side>(position, list);
    // When either test below returns false, list already holds the captures but the record's
    // deferral fields are unset, so the caller has to generate the whole list.
    const int captures = list.captureCount();
    if (captures >= MaxCaptures) return false;
    // Pushes to the last rank are listed with the captures, so this scan finds every pawn on its
    // seventh rank that has a move.
    for (int k = 1; k <= captures; ++k)
        if (pawnOnSeventh(position, moveFrom(list.capture(k)))) return false;
    orderCaptures(list, position);

    Move hashQuiet = NoMove, killerQuiet = NoMove;
    if (hashMove != NoMove) {
        // A hash move found among the captures is already in the list and needs no quiet word.
        bool hashCaptures = false;
        for (int k = 1; k <= captures && !hashCaptures; ++k) hashCaptures = sameMove(list.capture(k), hashMove);
        if (!hashCaptures) hashQuiet = generatedQuietWord<Side>(position, hashMove);
    }
    // A killer equal to the hash move would otherwise enter the front twice. One that now captures
    // something gets NoMove from generatedQuietWord.
    if (killer != NoMove && !(hashMove != NoMove && sameMove(killer, hashMove)))
        killerQuiet = generatedQuietWord<Side>(position, killer);

    // The merge of a list whose quiet part holds just these two moves builds
    // the front exactly as it does for the whole list.
    int quiets = 0;
    // Quiet entries count from 1 above QuietBase, and the count must be stored before the merge
    // reads the list.
    if (hashQuiet != NoMove) list.entry[QuietBase + ++quiets] = hashQuiet;
    if (killerQuiet != NoMove) list.entry[QuietBase + ++quiets] = killerQuiet;
    list.quietCount() = quiets;
    mergeOrdered(hashMove, list, killer);

    record.quietsPending = 1;
    // appendDeferredQuiets passes these two to emit as the moves to skip; NoMove stands for an
    // absent one.
    record.frontQuiets[0] = hashQuiet;
    record.frontQuiets[1] = killerQuiet;
    // quietMovesUpTo counts the hash move and killer too, so quiets is not added again. With one
    // capture, a quiet killer and one other quiet move, 1 + 1 is below 3, the limit is 2, and the
    // result is 1 + 2 = 3.
    record.leastMoveCount = captures + quiets >= CountedMoves
                                ? CountedMoves
                                : captures + quietMovesUpTo<Side>(position, CountedMoves - captures);
    return true;
}

// The position must be the one the front was ordered for, with moves tried since then taken back,
// because emit reads the board afresh.
template <int Side>
void appendDeferredQuiets(Position& position, PlyRecord& record) {
    MoveList& list = record.list;
    // Taken before entry[0] is overwritten with the new total. Four front moves, two of them
    // quiet, and 20 quiet moves in all give 4 + 18 = 22.
    const int front = orderedCount(list);
    list.entry[0] = front + Quiets<Side>::emit(position, &orderedSlot(list, front), record.frontQuiets[0],
                                               record.frontQuiets[1]);
    record.quietsPending = 0;
}

// The template bodies live in this file, so callers link against these instances for both sides.
template bool orderFrontDeferringQuiets<White>(Position&, PlyRecord&, Move, Move);
template bool orderFrontDeferringQuiets<Black>(Position&, PlyRecord&, Move, Move);
template void appendDeferredQuiets<White>(Position&, PlyRecord&);
template void appendDeferredQuiets<Black>(Position&, PlyRecord&);
template Move generatedQuietWord<White>(const Position&, Move);
template Move generatedQuietWord<Black>(const Position&, Move);
template int quietMovesUpTo<White>(const Position&, int);
template int quietMovesUpTo<Black>(const Position&, int);
