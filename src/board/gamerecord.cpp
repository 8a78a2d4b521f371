// The record of the game being played: one short text per move for the PGN
// log, the repetition keys by ply, and the tests that end a game.
#include "board/gamerecord.h"

#include <atomic>
#include <cstring>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "platform/clock.h"

GameRecord currentGame;
// Entry k is the key of the position whose ply is k, taken before the move made at that ply;
// recordMoveAs fills entries from 1 upwards.
uint32_t RepetitionKeys[KeyHistorySize];
std::atomic<int> gameState{GameInProgress};
std::atomic<int> whiteClockCs{0};
std::atomic<int> blackClockCs{0};
std::atomic<int> lastMoveTicks{0};

namespace {

// Indexed by the low three bits of a board code, so eight letters cover every possible index; the
// dots fill codes 0 and 1.
constexpr const char PieceTextLetters[] = "..pBNRQK";
constexpr int MoveTextLength = MoveTextSize - 1;

GameRecord& recordOf(GameRecord* game) { return game ? *game : currentGame; }

// Callers copy their text without a terminator and rely on the zero written here, at index 7
// whatever the length.
void padText(char* out, int length) {
    while (length < MoveTextLength) out[length++] = ' ';
    out[MoveTextLength] = 0;
}

bool reachesLastRank(int to) { return RankOf[to] == 8 || RankOf[to] == 1; }

// The command thread records the opponent's moves while a ponder search reads
// and extends the same history: every access is a relaxed atomic one.
uint32_t storedKey(int ply) { return std::atomic_ref<uint32_t>(RepetitionKeys[ply]).load(std::memory_order_relaxed); }
void storeKey(int ply, uint32_t key) {
    std::atomic_ref<uint32_t>(RepetitionKeys[ply]).store(key, std::memory_order_relaxed);
}

}  // namespace

void clearGameRecord(GameRecord* game) {
    GameRecord& record = recordOf(game);
    record.moveCount = 0;
    std::memset(record.moveText, 0, sizeof record.moveText);
}

uint32_t repetitionKey(const Position& position) { return fullIndexKey(position); }

void moveTextAs(char* out, Move move, const Position& before, int promotionPiece) {
    if (move == NullMoveRecord) {
        std::memcpy(out, "Null", 4);
        padText(out, 4);
        return;
    }
    if (isCastling(move)) {
        // A castling move carries its code where other moves carry the from-square, so this case
        // has to be settled before any board lookup.
        const bool longCastle = moveFrom(move) == WhiteLongCastleCode || moveFrom(move) == BlackLongCastleCode;
        std::memcpy(out, longCastle ? "O-O-O" : "O-O", longCastle ? 5 : 3);
        padText(out, longCastle ? 5 : 3);
        return;
    }
    const int from = moveFrom(move);
    const int to = moveTo(move);
    // A8 is the lowest board cell and H1 the highest, so this keeps the board lookups below in
    // range; the text becomes seven spaces.
    if (from < A8 || from > H1 || to < A8 || to > H1) {   // no move of a legal game
        padText(out, 0);
        return;
    }
    const int type = before.board[from] & 7;
    char* end = out;
    if (type != PawnType) *end++ = PieceTextLetters[type];
    end = writeSquare(end, from);
    *end++ = before.board[to] != Empty ? 'x' : '-';
    end = writeSquare(end, to);
    // A promotion such as e7xd8=Q already fills all seven characters, which leaves no room for a
    // check sign.
    if (type == PawnType && reachesLastRank(to)) {
        *end++ = '=';
        *end++ = PieceTextLetters[promotionPiece >= BishopType && promotionPiece <= QueenType ? promotionPiece : QueenType];
    } else {
        // Made on a copy, the move shows every check it gives: direct,
        // uncovered, and the line an en-passant victim leaves open.
        Position after = before;
        uint32_t changed, prior;
        makeMove(after, move, changed, prior, QueenType);
        // The untouched before still names the mover, so ^ 3 gives the opponent, whose king is
        // tested on the board after the move.
        if (inCheck(before.sideToMove ^ 3, after)) *end++ = '+';
    }
    padText(out, static_cast<int>(end - out));
}

void moveText(char* out, Move move, const Position& before) { moveTextAs(out, move, before, pendingPromotion); }

void recordMoveAs(GameRecord* game, Move move, const Position& before, int promotionPiece) {
    GameRecord& record = recordOf(game);
    // Tested before anything is written, so a refused move leaves clocks, keys and game state as
    // they were.
    if (!recordHasRoom(before)) return;   // never write outside the record
    const int ply = before.ply;
    // Other records receive only the text and the count; clocks, keys and state belong to the
    // current game.
    if (&record == &currentGame) {
        const int now = processClockMs();
        // Recording again at an earlier ply charges nobody: with moveCount 10 and ply 6 the clocks
        // stand still, though the timing restarts from now.
        if (ply >= record.moveCount) {
            const int elapsedCs = (now - lastMoveTicks) / 10;
            if (ply % 2 == 1) whiteClockCs += elapsedCs;
            else blackClockCs += elapsedCs;
        }
        lastMoveTicks = now;
        storeKey(ply, repetitionKey(before));
        gameState = GameInProgress;
    }
    // Assigned rather than incremented, so a move recorded at an earlier ply cuts the later ones
    // off the count; their texts stay in the array until overwritten.
    record.moveCount = ply;
    moveTextAs(record.moveText[ply - 1], move, before, promotionPiece);
}

void recordMove(GameRecord* game, Move move, const Position& before) {
    recordMoveAs(game, move, before, pendingPromotion);
}

int repetitionCount(const Position& position) {
    // Past the history (no game gets there) nothing is compared.
    const int end = position.ply < KeyHistorySize ? position.ply : 0;
    // makeMove sets this to one past the new ply, so irreversiblePly - 1 is the first position
    // that can recur. A capture made at ply 12 gives ply 13 and irreversiblePly 14; at ply 20 the
    // loop then compares entries 14, 16 and 18.
    const int irreversible = position.irreversiblePly;
    // Only positions with the same side to move are compared.
    int start = (irreversible - 1) % 2 == end % 2 ? irreversible - 1 : irreversible;
    if (start < 0) start += 2;
    const uint32_t key = repetitionKey(position);
    int count = 0;
    for (int k = start; k < end; k += 2)
        if (storedKey(k) == key) ++count;
    // The present position is not included, so 2 means it stands on the board for the third time.
    return count;
}

int mateStatus(const Position& position, int side) {
    MoveList list;
    const int checked = inCheck(side, position);
    list.checkInfo() = checked;
    Position work = position;
    generateMoves(side, work, list);
    bool escape = false;
    // The return inside leaves only the lambda, so the flag makes the remaining calls cheap once
    // one legal move is found.
    forEachMove(list, [&](Move move) {
        if (escape) return;
        Position after = position;
        uint32_t changed, prior;
        // The choice of promotion piece cannot change whether the mover's own king is attacked, so
        // trying the queen is enough.
        makeMove(after, move, changed, prior, QueenType);
        if (!inCheck(side, after)) escape = true;
    });
    if (escape) return HasLegalMove;
    return checked ? Checkmated : Stalemated;
}

// True for bare kings and for a single bishop or knight against a bare king. A bishop against a
// knight gives false, because neither side is bare, and so do two knights against a bare king.
bool insufficientMaterial(const Position& position) {
    if (position.whitePawnCount || position.blackPawnCount) return false;
    const bool whiteMinorAtMost = position.whitePieceCount < 2 && position.whitePieceCount == position.whiteMinorCount;
    const bool blackOnlyMinors = position.blackPieceCount == position.blackMinorCount;
    const bool oneSideBare = position.blackPieceCount == 0 || (position.whitePieceCount == 0 && position.blackPieceCount <= 1);
    return whiteMinorAtMost && blackOnlyMinors && oneSideBare;
}

// The result is in half-moves, since ply grows by one with each side's move.
int fiftyMoveCount(const Position& position) { return position.ply - position.irreversiblePly; }
