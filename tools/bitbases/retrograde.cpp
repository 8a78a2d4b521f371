/*
 * Works out the win, draw or loss of every placement in each defined table by working backwards
 * from finished positions. defineTables must run first: it fills Tables, Groups and TableByKey,
 * which solveAll then walks group by group. For each table, solve gives every index a first state
 * from its legal moves, asking valueOf about captures and promotions, then spreads wins and losses
 * back through quiet unmoves until nothing changes. What is still open at the end is a draw, and
 * the result is packed at two bits per entry. indexOf and decode are inverse mappings between
 * set-ups and table indexes, and the whole scheme rests on their agreeing.
 */
#include "retrograde.h"

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace retro {
namespace {

using Bits = uint64_t;
constexpr Bits bit(int square) { return Bits{1} << square; }
constexpr int rowOf(int square) { return square >> 3; }
constexpr int fileOf(int square) { return square & 7; }

// Directions 0..3 along ranks and files, 4..7 along diagonals.
constexpr int RowStep[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
constexpr int FileStep[8] = {0, 0, -1, 1, -1, 1, -1, 1};

// Lookup sets by square. between is filled only for pairs on a common rank, file or diagonal and
// stays empty for others, so an empty entry alone does not prove a clear line. ray lists squares
// from nearest to farthest, which lets a walk stop at the first man it meets.
struct Geometry {
    Bits king[64], knight[64], pawnAttack[2][64];
    Bits rookLine[64], bishopLine[64];
    Bits between[64][64];
    int rayLength[64][8];
    uint8_t ray[64][8][7];
};
Geometry G;

// Row and file are tested separately, so a step off the h-file gives -1 instead of wrapping on to
// the a-file of the next row.
int offBoardOr(int row, int file) { return row < 0 || row > 7 || file < 0 || file > 7 ? -1 : row * 8 + file; }

// The flag is a plain bool, so the first call has to be made before worker threads exist.
// defineTables does this; the later calls that solving makes through legalSetup then return at
// once.
void buildGeometry() {
    static bool built = false;
    if (built) return;
    built = true;
    std::memset(&G, 0, sizeof G);
    const int knightRows[8] = {-2, -2, -1, -1, 1, 1, 2, 2}, knightFiles[8] = {-1, 1, -2, 2, -2, 2, -1, 1};
    for (int s = 0; s < 64; ++s) {
        const int r = rowOf(s), f = fileOf(s);
        for (int d = 0; d < 8; ++d) {
            int t = offBoardOr(r + RowStep[d], f + FileStep[d]);
            if (t >= 0) G.king[s] |= bit(t);
            t = offBoardOr(r + knightRows[d], f + knightFiles[d]);
            if (t >= 0) G.knight[s] |= bit(t);
            Bits path = 0;
            for (int k = 1; k < 8; ++k) {
                t = offBoardOr(r + k * RowStep[d], f + k * FileStep[d]);
                if (t < 0) break;
                G.ray[s][d][G.rayLength[s][d]++] = static_cast<uint8_t>(t);
                (d < 4 ? G.rookLine[s] : G.bishopLine[s]) |= bit(t);
                // Stored before t joins the path, so both end squares are left out: between[0][3]
                // holds squares 1 and 2. An occupied target therefore never blocks an attack on
                // itself.
                G.between[s][t] = path;
                path |= bit(t);
            }
        }
        // White pawns move towards row 0, black pawns towards row 7.
        for (int df : {-1, 1}) {
            int t = offBoardOr(r - 1, f + df);
            if (t >= 0) G.pawnAttack[WhiteMen][s] |= bit(t);
            t = offBoardOr(r + 1, f + df);
            if (t >= 0) G.pawnAttack[BlackMen][s] |= bit(t);
        }
    }
}

// Sliding men need the line test as well as the between test, since between is also empty for
// squares that share no line.
bool attacks(const Man& man, int target, Bits occupied) {
    const int s = man.square;
    switch (man.type) {
    case King: return G.king[s] & bit(target);
    case Knight: return G.knight[s] & bit(target);
    case Pawn: return G.pawnAttack[man.colour][s] & bit(target);
    case Bishop: return (G.bishopLine[s] & bit(target)) && !(G.between[s][target] & occupied);
    case Rook: return (G.rookLine[s] & bit(target)) && !(G.between[s][target] & occupied);
    case Queen:
        return ((G.bishopLine[s] | G.rookLine[s]) & bit(target)) && !(G.between[s][target] & occupied);
    default: return false;
    }
}

Bits occupancy(const Setup& s) {
    Bits occupied = 0;
    for (int i = 0; i < s.count; ++i) occupied |= bit(s.men[i].square);
    return occupied;
}

bool attackedBy(const Setup& s, int target, int colour, Bits occupied) {
    for (int i = 0; i < s.count; ++i)
        if (s.men[i].colour == colour && attacks(s.men[i], target, occupied)) return true;
    return false;
}

// Relies on the king of each colour standing at men[colour], which is why captures and decoding
// must keep the kings in the first two places.
bool inCheck(const Setup& s, int colour) {
    return attackedBy(s, s.men[colour].square, colour ^ 1, occupancy(s));
}

constexpr int PromotionTypes[4] = {Queen, Rook, Bishop, Knight};

constexpr int NoEnPassant = -1;

// The square a double step passed over when an enemy pawn now stands beside
// the pawn and may take it en passant; NoEnPassant otherwise.
int enPassantSquare(const Setup& next, int mover, int passed, int landing) {
    // The row test rejects neighbours across the board edge: beside landing square 32, square 31
    // lies at the far end of row 3. Only placement is checked here; whether the capture is legal
    // is left to classifyDoubleStep.
    for (int i = 2; i < next.count; ++i) {
        const Man& man = next.men[i];
        if (man.colour != mover && man.type == Pawn && rowOf(man.square) == rowOf(landing) &&
            (man.square == landing - 1 || man.square == landing + 1))
            return passed;
    }
    return NoEnPassant;
}

// Calls visit(next, leavesTable, enPassant) for every legal move of the side
// to move; enPassant is the square passed over by a double step that the
// enemy may take en passant (the table entry of next then lacks that right),
// NoEnPassant otherwise. visit returns true to stop. Returns whether there
// was any legal move.
template <typename Visit>
bool forEachLegalMove(const Setup& s, Visit&& visit) {
    const int us = s.sideToMove;
    // Index in s.men of the man on each square, -1 where empty, so that play can find a captured
    // man directly.
    int8_t at[64];
    std::memset(at, -1, sizeof at);
    Bits own = 0, occupied = 0;
    for (int i = 0; i < s.count; ++i) {
        at[s.men[i].square] = static_cast<int8_t>(i);
        occupied |= bit(s.men[i].square);
        if (s.men[i].colour == us) own |= bit(s.men[i].square);
    }
    bool any = false, stop = false;
    // Makes the move on a copy and drops it if it leaves the mover's own king attacked. A
    // promotion of 0 means none, which works because 0 is King and no pawn becomes a king.
    auto play = [&](int mover, int to, int promotion, int passed = NoEnPassant) {
        if (stop) return;
        Setup next = s;
        const int captured = at[to];
        next.men[mover].square = static_cast<uint8_t>(to);
        if (promotion) next.men[mover].type = static_cast<uint8_t>(promotion);
        if (captured >= 0) {
            // Closing the gap moves later men down by one, so the mover's index may be stale from
            // here on. That is why its square and type are set beforehand. The kings keep places 0
            // and 1, since no king can be captured from a legal set-up.
            for (int k = captured; k + 1 < next.count; ++k) next.men[k] = next.men[k + 1];
            --next.count;
        }
        next.sideToMove = us ^ 1;
        // Occupancy is taken after the move, so a king stepping back along a slider's line is
        // still seen as attacked, and lines opened by the moving man count too.
        if (attackedBy(next, next.men[us].square, us ^ 1, occupancy(next))) return;
        any = true;
        const int enPassant = passed == NoEnPassant ? NoEnPassant : enPassantSquare(next, us, passed, to);
        stop = visit(next, captured >= 0 || promotion != 0, enPassant);
    };
    for (int i = 0; i < s.count && !stop; ++i) {
        const Man& man = s.men[i];
        if (man.colour != us) continue;
        const int from = man.square;
        if (man.type == King || man.type == Knight) {
            Bits targets = (man.type == King ? G.king[from] : G.knight[from]) & ~own;
            for (; targets; targets &= targets - 1) play(i, __builtin_ctzll(targets), 0);
        } else if (man.type == Pawn) {
            const int step = us == WhiteMen ? -8 : 8;
            const int lastRow = us == WhiteMen ? 0 : 7, startRow = us == WhiteMen ? 6 : 1;
            auto advance = [&](int to) {
                if (rowOf(to) == lastRow)
                    for (int type : PromotionTypes) play(i, to, type);
                else
                    play(i, to, 0);
            };
            const int one = from + step;
            // A pawn of a legal set-up is never on its last row, so the square ahead is on the
            // board. The start-row test below comes before the second square is looked at, which
            // keeps that shift in range as well.
            if (!(occupied & bit(one))) {
                advance(one);
                if (rowOf(from) == startRow && !(occupied & bit(one + step))) play(i, one + step, 0, one);
            }
            // Diagonal moves need an enemy man on the target, so en-passant captures are not
            // generated here. classifyDoubleStep depends on that when it asks whether the enemy
            // has other moves.
            Bits targets = G.pawnAttack[us][from] & occupied & ~own;
            for (; targets; targets &= targets - 1) advance(__builtin_ctzll(targets));
        } else {
            // Picks a slice of the eight directions: 4 to 7 for a bishop, 0 to 3 for a rook, 0 to
            // 7 for a queen.
            const int first = man.type == Bishop ? 4 : 0, last = man.type == Rook ? 4 : 8;
            for (int d = first; d < last; ++d)
                for (int k = 0; k < G.rayLength[from][d]; ++k) {
                    const int to = G.ray[from][d][k];
                    if (own & bit(to)) break;
                    play(i, to, 0);
                    if (occupied & bit(to)) break;
                }
        }
    }
    return any;
}

// ---- tables and indexes ----

std::vector<Table> Tables;
std::vector<std::pair<size_t, size_t>> Groups;   // [first, last) of Tables
constexpr int KeyCount = 59049;   // 3^10: up to two men of each colour and type
// Material key to position in Tables, -1 where there is no table. It is written while tables are
// defined and only read while they are solved.
std::vector<int> TableByKey(KeyCount, -1);

// Reads the counts as a base-3 number, white pawns as the highest digit and black queens as the
// lowest. White queen and pawn against a bare king gives 3^9 + 3^5 = 19926. With swapped set, the
// colours change places. More than two men of one colour and type do not fit a digit and give -1.
int materialKey(const Setup& s, bool swapped) {
    int counts[2][6] = {};
    for (int i = 2; i < s.count; ++i) ++counts[s.men[i].colour ^ (swapped ? 1 : 0)][s.men[i].type];
    int key = 0;
    for (int c = 0; c < 2; ++c)
        for (int t = Pawn; t <= Queen; ++t) {
            if (counts[c][t] > 2) return -1;
            key = key * 3 + counts[c][t];
        }
    return key;
}

// The squares are dummies, since materialKey reads only colour and type. A blocked pair is spelled
// out as its two pawns so that the key equals that of the real set-ups, in which BlockedPair never
// occurs as a man.
int kindsKey(const std::vector<ManKind>& kinds) {
    Setup s;
    s.count = 2;
    for (const ManKind& kind : kinds) {
        if (kind.type == BlockedPair) {
            s.men[s.count++] = {WhiteMen, Pawn, 0};
            s.men[s.count++] = {BlackMen, Pawn, 0};
        } else {
            s.men[s.count++] = {kind.colour, kind.type, 0};
        }
    }
    return materialKey(s, false);
}

constexpr uint64_t NoIndex = ~uint64_t{0};

// Mixed-radix number: side to move lowest, then the white king, the black king and one digit of 64
// per kind. The mirror that brings the white king home is applied to all men. With pawns, a king
// on 60 is flipped by 7 to 59 and gets 7 * 4 + 3 = 31; without pawns it is flipped by 63 to 3 and
// gets 3.
uint64_t indexOf(const Table& t, const Setup& s) {
    const int whiteKing = s.men[0].square;
    int flip = fileOf(whiteKing) >= 4 ? 7 : 0;
    // The rank mirror would reverse the direction in which pawns move, so it is open only to
    // tables without them.
    if (t.pawnless && rowOf(whiteKing) >= 4) flip |= 56;
    const int king = whiteKing ^ flip;
    uint64_t index = rowOf(king) * 4 + fileOf(king), scale = t.kingSquares;
    index += scale * (s.men[1].square ^ flip);
    scale *= 64;
    // One bit per place in s.men, starting with both kings taken. It keeps two men of the same
    // kind from both matching the first one; they are assigned in set-up order, so exchanging them
    // gives another index.
    unsigned used = 3;
    for (const ManKind& kind : t.kinds) {
        int square = -1;
        for (int i = 2; i < s.count && square < 0; ++i) {
            const Man& man = s.men[i];
            if (used & (1u << i)) continue;
            if (kind.type == BlockedPair) {
                if (man.colour != BlackMen || man.type != Pawn) continue;
                for (int j = 2; j < s.count; ++j)
                    if (!(used & (1u << j)) && s.men[j].colour == WhiteMen && s.men[j].type == Pawn &&
                        s.men[j].square == man.square + 8) {
                        used |= 1u << i | 1u << j;
                        square = man.square;
                        break;
                    }
            } else if (man.colour == kind.colour && man.type == kind.type) {
                used |= 1u << i;
                square = man.square;
            }
        }
        // The material may fit while the placement does not, as when the pawns of a pair table do
        // not block each other.
        if (square < 0) return NoIndex;
        index += scale * (square ^ flip);
        scale *= 64;
    }
    return static_cast<uint64_t>(s.sideToMove) + 2 * index;
}

// The set-up of an index; false when the index cannot stand for a position.
bool decode(const Table& t, uint64_t index, Setup& s) {
    s.sideToMove = static_cast<int>(index & 1);
    index >>= 1;
    const int king = static_cast<int>(index % t.kingSquares);
    index /= t.kingSquares;
    s.men[0] = {WhiteMen, King, static_cast<uint8_t>((king / 4) * 8 + king % 4)};
    s.men[1] = {BlackMen, King, static_cast<uint8_t>(index % 64)};
    index /= 64;
    s.count = 2;
    // Men are appended in the order of kinds, the order in which indexOf looks for them, so equal
    // men return to the same digits. Overlapping men are not noticed here; legalSetup sorts them
    // out.
    for (const ManKind& kind : t.kinds) {
        const int square = static_cast<int>(index % 64);
        index /= 64;
        if (kind.type == BlockedPair) {
            // A black pawn on the last row leaves no square for the white pawn in front of it.
            if (square + 8 > 63) return false;
            s.men[s.count++] = {BlackMen, Pawn, static_cast<uint8_t>(square)};
            s.men[s.count++] = {WhiteMen, Pawn, static_cast<uint8_t>(square + 8)};
        } else {
            s.men[s.count++] = {kind.colour, kind.type, static_cast<uint8_t>(square)};
        }
    }
    return true;
}

// Four entries share a byte, lowest bits first: entry 6 is in byte 1, shifted by 4.
Value packedValue(const Table& t, uint64_t index) {
    return static_cast<Value>((t.packed[index >> 2] >> ((index & 3) * 2)) & 3);
}

// Exchanges the colours and mirrors the rows, so pawns still advance the right way and the value
// for the side to move is unchanged. The kings are swapped afterwards to put the white one back at
// men[0].
Setup turnedOver(const Setup& s) {
    Setup r = s;
    r.sideToMove = s.sideToMove ^ 1;
    for (int i = 0; i < s.count; ++i) {
        r.men[i].colour = s.men[i].colour ^ 1;
        r.men[i].square = s.men[i].square ^ 56;
    }
    std::swap(r.men[0], r.men[1]);
    return r;
}

[[noreturn]] void fail(const char* what, const Setup& s) {
    std::fprintf(stderr, "bitbase_generator: %s (%d men)\n", what, s.count);
    std::exit(1);
}

// ---- solving ----

// Working states: 0..63 unresolved with that many moves left to refute, bit 6
// set when some move escapes into a drawn ending.
constexpr uint8_t DrawEscape = 64, CounterMask = 63;
constexpr uint8_t StateWin = 0x80, StateLoss = 0x81, StateDraw = 0x82, StateIllegal = 0x83;
// All four final states have this bit and no working state does, as the largest is 64 + 63 = 127.
// One test thus tells whether an entry may still change.
constexpr uint8_t Resolved = 0x80;

// A double step that the enemy may answer en passant reaches a position the
// table cannot hold: its entry lacks the capture. That position is worth the
// better, for the side to move, of its entry and its en-passant captures (its
// other moves are those of the entry). How such a move counts for the side
// that made it:
enum class DoubleStep : uint8_t {
    Ordinary,       // no legal capture, or captures that lose: worth the entry
    Loses,          // a capture wins for the enemy: the move loses whatever the entry
    DrawsAtBest,    // a capture draws: the move draws unless the entry is a win for the enemy
    Draws,          // capturing is all the enemy can do, and it draws
    Wins,           // capturing is all the enemy can do, and it loses
};

Value flipped(Value v) { return v == Win ? Loss : v == Loss ? Win : v; }
int worth(Value v) { return v == Win ? 2 : v == Draw ? 1 : 0; }   // for the side to move

// s: the position after the double step, the enemy to move; passed: the square
// the pawn passed over.
DoubleStep classifyDoubleStep(const Setup& s, int passed) {
    // Here "us" is the side that may capture and "them" the side that made the double step. A
    // white pawn going from 52 to 36 passes 44, so landing is 44 - 8 = 36.
    const int us = s.sideToMove, them = us ^ 1;
    const int landing = passed + (them == WhiteMen ? -8 : 8);
    int best = -1;   // worth of the best legal capture, for us
    for (int i = 2; i < s.count; ++i) {
        const Man& man = s.men[i];
        if (man.colour != us || man.type != Pawn || rowOf(man.square) != rowOf(landing) ||
            (man.square != landing - 1 && man.square != landing + 1))
            continue;
        Setup next = s;
        next.men[i].square = static_cast<uint8_t>(passed);
        int taken = -1;
        for (int k = 2; k < next.count; ++k)
            if (next.men[k].square == landing) taken = k;
        for (int k = taken; k + 1 < next.count; ++k) next.men[k] = next.men[k + 1];
        --next.count;
        next.sideToMove = them;
        // Both pawns have left their squares by now, so a capture that uncovers a line to the
        // capturer's king is rejected.
        if (attackedBy(next, next.men[us].square, them, occupancy(next))) continue;
        const int value = worth(flipped(valueOf(next)));
        if (value > best) best = value;
    }
    if (best < 0) return DoubleStep::Ordinary;
    if (best == worth(Win)) return DoubleStep::Loses;
    // Without another move the entry would be read as mate or stalemate although a capture is
    // forced, so the capture alone must decide. Stopping at the first move found is enough.
    const bool otherMoves = forEachLegalMove(s, [](const Setup&, bool, int) { return true; });
    if (best == worth(Draw)) return otherMoves ? DoubleStep::DrawsAtBest : DoubleStep::Draws;
    return otherMoves ? DoubleStep::Ordinary : DoubleStep::Wins;
}

// Settles an entry at once where its moves allow it; otherwise counts the moves whose outcome
// hangs on this same table. solve must later subtract exactly the moves counted here, so the two
// have to treat double steps alike.
uint8_t firstState(const Table& t, uint64_t index) {
    Setup s;
    if (!decode(t, index, s) || !legalSetup(s)) return StateIllegal;
    int inTable = 0;
    bool drawEscape = false, win = false;
    const bool any = forEachLegalMove(s, [&](const Setup& next, bool leaves, int enPassant) {
        if (!leaves) {
            switch (enPassant == NoEnPassant ? DoubleStep::Ordinary : classifyDoubleStep(next, enPassant)) {
            case DoubleStep::Ordinary:
            case DoubleStep::DrawsAtBest: ++inTable; break;
            // Already refuted, so it is neither counted nor an escape; if all moves are like this,
            // the entry is a loss.
            case DoubleStep::Loses: break;
            case DoubleStep::Draws: drawEscape = true; break;
            case DoubleStep::Wins: return win = true;
            }
            return false;
        }
        // The value is the enemy's, so Loss means that this move wins. One such move settles the
        // entry and ends the search.
        const Value v = valueOf(next);
        if (v == Loss) return win = true;
        if (v == Draw) drawEscape = true;
        return false;
    });
    if (win) return StateWin;
    if (!any) return inCheck(s, s.sideToMove) ? StateLoss : StateDraw;
    // Nothing here waits for this table, and no move wins, so the best that is left is a draw if
    // some move reaches one.
    if (inTable == 0) return drawEscape ? StateDraw : StateLoss;
    if (inTable > CounterMask) fail("too many moves", s);
    return static_cast<uint8_t>(inTable | (drawEscape ? DrawEscape : 0));
}

// Calls visit(previous, passed) for every set-up of the same table from which
// the side that just moved reached s with a quiet move; passed is the square a
// double step passed over, NoEnPassant for other moves. Pawns of a blocked
// pair never move inside their table.
template <typename Visit>
void forEachUnmove(const Table& t, const Setup& s, Visit&& visit) {
    const int mover = s.sideToMove ^ 1;
    const Bits occupied = occupancy(s);
    // defineTable puts the pair first among the kinds, so looking at the first is enough. The
    // set-ups of such a table have just one black pawn, the one in the pair.
    const bool hasPair = !t.kinds.empty() && t.kinds[0].type == BlockedPair;
    int blackPawn = -1;
    if (hasPair)
        for (int i = 2; i < s.count; ++i)
            if (s.men[i].colour == BlackMen && s.men[i].type == Pawn) blackPawn = s.men[i].square;
    auto from = [&](int i, int square, int passed = NoEnPassant) {
        Setup previous = s;
        previous.men[i].square = static_cast<uint8_t>(square);
        previous.sideToMove = mover;
        visit(previous, passed);
    };
    for (int i = 0; i < s.count; ++i) {
        const Man& man = s.men[i];
        if (man.colour != mover) continue;
        const int to = man.square;
        if (man.type == King || man.type == Knight) {
            Bits origins = (man.type == King ? G.king[to] : G.knight[to]) & ~occupied;
            for (; origins; origins &= origins - 1) from(i, __builtin_ctzll(origins));
        } else if (man.type == Pawn) {
            // Taking back a pawn of the pair would give a set-up in which the two no longer block
            // each other. indexOf has no index for that, and solve uses its result without a test.
            if (hasPair && (to == blackPawn || to == blackPawn + 8)) continue;
            const int back = mover == WhiteMen ? 8 : -8;
            const int one = to + back;
            // A pawn cannot have come from its own first row, so a white pawn on row 6 and a black
            // pawn on row 1 have no unmove.
            const bool onBoard = mover == WhiteMen ? rowOf(one) <= 6 : rowOf(one) >= 1;
            if (!onBoard || (occupied & bit(one))) continue;
            from(i, one);
            const int doubleRow = mover == WhiteMen ? 4 : 3;
            if (rowOf(to) == doubleRow && !(occupied & bit(one + back))) from(i, one + back, one);
        } else {
            const int first = man.type == Bishop ? 4 : 0, last = man.type == Rook ? 4 : 8;
            for (int d = first; d < last; ++d)
                for (int k = 0; k < G.rayLength[to][d]; ++k) {
                    const int square = G.ray[to][d][k];
                    // Only quiet moves are taken back, so any man on the way ends the line,
                    // whatever its colour.
                    if (occupied & bit(square)) break;
                    from(i, square);
                }
        }
    }
}

void solve(Table& t, int threads) {
    std::vector<uint8_t> state(t.size);
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w)
        workers.emplace_back([&, w] {
            // The slices meet without gap or overlap: 131072 entries on 3 threads split at 43690
            // and 87381. Each worker writes only its own bytes of state, so no lock is needed.
            const uint64_t begin = t.size * w / threads, end = t.size * (w + 1) / threads;
            for (uint64_t index = begin; index < end; ++index) state[index] = firstState(t, index);
        });
    for (auto& worker : workers) worker.join();

    // Indexes are kept in 32 bits. Three kinds besides the kings give at most 2 * 32 * 64 * 64^3 =
    // 2^30 entries; a fourth would no longer fit.
    std::vector<uint32_t> queue;
    for (uint64_t index = 0; index < t.size; ++index)
        if (state[index] == StateWin || state[index] == StateLoss) queue.push_back(static_cast<uint32_t>(index));
    // The queue grows while it is read, so it is walked by index and its size is read afresh each
    // time. Draws are not queued: a move to a drawn entry is simply never subtracted from its
    // predecessor's counter.
    for (size_t head = 0; head < queue.size(); ++head) {
        Setup s;
        decode(t, queue[head], s);
        const bool lost = state[queue[head]] == StateLoss;
        forEachUnmove(t, s, [&](const Setup& previous, int passed) {
            const uint64_t p = indexOf(t, previous);
            uint8_t& st = state[p];
            // Also skips illegal predecessors, which unmoves can produce, and keeps an entry from
            // being queued twice.
            if (st & Resolved) return;
            // A double step the enemy may take en passant counts as firstState counted it.
            const int moved = s.sideToMove ^ 1;
            if (passed != NoEnPassant &&
                enPassantSquare(s, moved, passed, passed + (moved == WhiteMen ? -8 : 8)) != NoEnPassant) {
                const DoubleStep kind = classifyDoubleStep(s, passed);
                // The other kinds were settled in firstState without being counted, so subtracting
                // them here would exhaust the counter too early.
                if (kind != DoubleStep::Ordinary && kind != DoubleStep::DrawsAtBest) return;
                if (kind == DoubleStep::DrawsAtBest && lost) return;   // the capture holds the draw
            }
            // A position lost for the enemy makes its predecessor a win at once. A position won
            // for the enemy refutes just one move. A state of 69, five moves and DrawEscape, falls
            // to 65 after four refutations, and the fifth makes it a draw; without the escape it
            // would be a loss.
            if (lost) {
                st = StateWin;
                queue.push_back(static_cast<uint32_t>(p));
            } else if ((st & CounterMask) > 1) {
                --st;
            } else if (st & DrawEscape) {
                st = StateDraw;
            } else {
                st = StateLoss;
                queue.push_back(static_cast<uint32_t>(p));
            }
        });
    }

    // Filled only when the table is finished, because valueOf takes an empty packed as a sign that
    // it is not solved yet. States that still hold a counter become draws, as neither side can
    // force more.
    t.packed.assign((t.size + 3) / 4, 0);
    for (uint64_t index = 0; index < t.size; ++index) {
        const uint8_t st = state[index];
        const int v = st == StateWin ? Win : st == StateLoss ? Loss : st == StateIllegal ? Illegal : Draw;
        t.packed[index >> 2] |= static_cast<uint8_t>(v << ((index & 3) * 2));
    }
}

int typeOfLetter(char letter) {
    switch (letter) {
    case 'P': return Pawn;
    case 'N': return Knight;
    case 'B': return Bishop;
    case 'R': return Rook;
    case 'Q': return Queen;
    default: return -1;
    }
}

}  // namespace

bool legalSetup(const Setup& s) {
    buildGeometry();
    Bits occupied = 0;
    for (int i = 0; i < s.count; ++i) {
        const Man& man = s.men[i];
        if (occupied & bit(man.square)) return false;
        occupied |= bit(man.square);
        if (man.type == Pawn && (rowOf(man.square) == 0 || rowOf(man.square) == 7)) return false;
    }
    if (G.king[s.men[0].square] & bit(s.men[1].square)) return false;
    const int waiting = s.sideToMove ^ 1;
    // If the waiting side's king were attacked, the side to move could capture it, so such a
    // set-up cannot arise from legal play.
    return !attackedBy(s, s.men[waiting].square, s.sideToMove, occupied);
}

// Bare kings are a draw and need no table. Material held by the opposite colours is turned over
// once and looked up again; the second call finds the table directly, because the turned set-up's
// direct key is the swapped key just tested.
Value valueOf(const Setup& s) {
    if (s.count == 2) return Draw;
    const int direct = materialKey(s, false);
    if (direct >= 0 && TableByKey[direct] >= 0) {
        const Table& t = Tables[TableByKey[direct]];
        if (t.packed.empty()) fail("successor table solved too late", s);
        const uint64_t index = indexOf(t, s);
        if (index == NoIndex) fail("set-up outside its table", s);
        return packedValue(t, index);
    }
    const int swapped = materialKey(s, true);
    if (swapped >= 0 && TableByKey[swapped] >= 0) return valueOf(turnedOver(s));
    fail("no table for a successor", s);
}

// Men are stored as given, without a legality check. Setup has room for six, so others may hold at
// most four.
Setup makeSetup(int sideToMove, int whiteKing, int blackKing, std::initializer_list<Man> others) {
    Setup s;
    s.sideToMove = sideToMove;
    s.men[0] = {WhiteMen, King, static_cast<uint8_t>(whiteKing)};
    s.men[1] = {BlackMen, King, static_cast<uint8_t>(blackKing)};
    s.count = 2;
    for (const Man& man : others) s.men[s.count++] = man;
    return s;
}

static void defineTable(const std::string& name) {
    Table t;
    t.name = name;
    // The second K divides the sides: in "KQPKP" it is at 3, leaving Q and P for White and P for
    // Black. That name becomes a pair and a queen, with 2 * 32 * 64 * 64 * 64 = 16777216 entries.
    // The pair is recognised only when the white pawn is written last.
    const size_t split = name.find('K', 1);
    std::vector<ManKind> white, black;
    for (size_t k = 1; k < split; ++k) white.push_back({WhiteMen, static_cast<uint8_t>(typeOfLetter(name[k]))});
    for (size_t k = split + 1; k < name.size(); ++k)
        black.push_back({BlackMen, static_cast<uint8_t>(typeOfLetter(name[k]))});
    // Three men besides the kings: a blocked pair and one more white man.
    if (white.size() == 2 && black.size() == 1 && black[0].type == Pawn && white.back().type == Pawn) {
        t.kinds.push_back({BlackMen, BlockedPair});
        t.kinds.push_back(white.front());
    } else {
        t.kinds = white;
        t.kinds.insert(t.kinds.end(), black.begin(), black.end());
    }
    for (const ManKind& kind : t.kinds)
        if (kind.type == Pawn || kind.type == BlockedPair) t.pawnless = false;
    t.kingSquares = t.pawnless ? 16 : 32;
    t.size = 2 * static_cast<uint64_t>(t.kingSquares) * 64;
    for (size_t k = 0; k < t.kinds.size(); ++k) t.size *= 64;
    // Has to come before the push: the current size is the place the table will get, and t.kinds
    // is gone once t is moved.
    TableByKey[kindsKey(t.kinds)] = static_cast<int>(Tables.size());
    Tables.push_back(std::move(t));
}

void defineTables(const std::vector<std::vector<std::string>>& groups) {
    buildGeometry();
    for (const std::vector<std::string>& group : groups) {
        const size_t first = Tables.size();
        for (const std::string& name : group) defineTable(name);
        Groups.emplace_back(first, Tables.size());
    }
}

void solveAll(int threads, void (*progress)(int, int, const std::string&)) {
    // Guards both the running count and the callback, since several workers may finish tables at
    // the same moment.
    std::mutex reporting;
    int done = 0;
    auto report = [&](const Table& t) {
        std::lock_guard<std::mutex> lock(reporting);
        progress(++done, static_cast<int>(Tables.size()), t.name);
    };
    // Joining the workers at the end of each round is what lets the next group read finished
    // tables without locks. Tables must not grow meanwhile, because the workers hold references
    // into it.
    for (const auto& group : Groups) {
        // Plain copies: the worker lambdas below capture them.
        const size_t first = group.first;
        const size_t last = group.second;
        if (last - first == 1) {   // a lone table shares its first pass instead
            solve(Tables[first], threads);
            report(Tables[first]);
            continue;
        }
        std::atomic<size_t> next{first};
        std::vector<std::thread> workers;
        for (int w = 0; w < threads; ++w)
            workers.emplace_back([&] {
                // The atomic increment hands each table to one worker. The counter may run past
                // last, which only ends the loops.
                for (size_t k = next++; k < last; k = next++) {
                    solve(Tables[k], 1);
                    report(Tables[k]);
                }
            });
        for (auto& worker : workers) worker.join();
    }
}

}  // namespace retro
