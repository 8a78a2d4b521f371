#include "search/book.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "platform/clock.h"
#include "shell/engine_state.h"
#include "shell/search_thread.h"

OpeningBook engineBook;

namespace {

// The engine's book starts empty even if nothing loads it (a unit test, a
// missing file): zeroed storage would read as positions of weight 0.
struct EmptyAtStart {
    EmptyAtStart() { clearBook(engineBook); }
} emptyAtStart;

constexpr BookEntry EmptyEntry = {0, NoBookEntry, 0, EmptyBookWeight};

bool isEmpty(const BookEntry& entry) { return entry.weight == EmptyBookWeight; }

bool matches(const BookEntry& entry, uint32_t lockKey, uint16_t check) {
    return entry.lock == lockKey && entry.check == check;
}

uint16_t checkOf(uint32_t indexKey) { return static_cast<uint16_t>(indexKey >> 16); }

uint32_t littleEndian(const uint8_t* bytes, int width) {
    uint32_t value = 0;
    for (int k = width - 1; k >= 0; --k) value = (value << 8) | bytes[k];
    return value;
}

void putLittleEndian(uint8_t* out, uint32_t value, int width) {
    for (int k = 0; k < width; ++k) out[k] = static_cast<uint8_t>(value >> (8 * k));
}

}  // namespace

void clearBook(OpeningBook& book) {
    for (BookEntry& entry : book.table) entry = EmptyEntry;
    for (BookEntry& entry : book.pool) entry = EmptyEntry;
    book.poolUsed = 0;
    book.stored = 0;
}

void addBookRecord(OpeningBook& book, uint32_t indexKey, uint32_t lockKey, int16_t weight) {
    // The empty marker cannot be stored: an entry holding it would end its
    // chain early and hide the positions behind it.
    if (weight == EmptyBookWeight) return;
    const uint16_t check = checkOf(indexKey);
    BookEntry* entry = &book.table[indexKey & BookBucketMask];
    for (;;) {
        if (isEmpty(*entry)) {
            entry->lock = lockKey;
            entry->check = check;
            entry->weight = weight;
            book.stored += 1;
            return;
        }
        if (matches(*entry, lockKey, check)) {
            if (weight != BookCountingWeight) entry->weight = weight;
            else if (entry->weight > BookCountingFloor && entry->weight < INT16_MAX) entry->weight += 1;
            return;
        }
        if (entry->next == NoBookEntry) {
            if (book.poolUsed >= BookPoolSize) return;   // full: the record is dropped
            entry->next = book.poolUsed++;
        }
        entry = &book.pool[entry->next];
    }
}

void encodeBookRecord(uint8_t* out, uint32_t indexKey, uint32_t lockKey, int16_t weight) {
    putLittleEndian(out, lockKey, 4);
    putLittleEndian(out + 4, indexKey >> 16, 2);
    putLittleEndian(out + 6, static_cast<uint16_t>(weight), 2);
    putLittleEndian(out + 8, indexKey & 0xFFFF, 2);
}

int loadBook(OpeningBook& book, const char* fileName) {
    FILE* file = std::fopen(fileName, "rb");
    if (!file) return 0;
    uint8_t record[BookRecordSize];
    // Decoded byte by byte, so that the file means the same on every build.
    while (std::fread(record, 1, BookRecordSize, file) == BookRecordSize) {
        const uint32_t lockKey = littleEndian(record, 4);
        const uint32_t indexKey = (littleEndian(record + 4, 2) << 16) | littleEndian(record + 8, 2);
        const auto weight = static_cast<int16_t>(static_cast<uint16_t>(littleEndian(record + 6, 2)));
        addBookRecord(book, indexKey, lockKey, weight);
    }
    std::fclose(file);
    return 1;
}

const BookEntry* findBookEntry(const OpeningBook& book, uint32_t indexKey, uint32_t lockKey) {
    const uint16_t check = checkOf(indexKey);
    const BookEntry* entry = &book.table[indexKey & BookBucketMask];
    while (!isEmpty(*entry)) {
        if (matches(*entry, lockKey, check)) return entry;
        if (entry->next == NoBookEntry) break;
        entry = &book.pool[entry->next];
    }
    return nullptr;
}

bool removeBookPosition(OpeningBook& book, const Position& position) {
    return removeBookEntry(book, boardIndexKey(position), boardLockKey(position));
}

bool removeBookEntry(OpeningBook& book, uint32_t indexKey, uint32_t lockKey) {
    const uint16_t check = checkOf(indexKey);
    BookEntry* previous = nullptr;
    BookEntry* entry = &book.table[indexKey & BookBucketMask];
    while (!isEmpty(*entry)) {
        if (matches(*entry, lockKey, check)) {
            book.stored -= 1;
            if (previous) previous->next = entry->next;               // a pool entry: unlink it
            else if (entry->next != NoBookEntry) *entry = book.pool[entry->next];
            else *entry = EmptyEntry;
            return true;
        }
        if (entry->next == NoBookEntry) break;
        previous = entry;
        entry = &book.pool[entry->next];
    }
    return false;
}

int bookMoves(const OpeningBook& book, const Position& position, Move* moves, int* weights) {
    const int side = position.sideToMove;
    Position work = position;
    MoveList list;
    list.checkInfo() = inCheck(side, position) ? 1 : 0;
    generateMoves(side, work, list);
    int count = 0;
    forEachMove(list, [&](Move move) {
        if (count >= MaxBookMoves) return;
        // A position reached by an illegal move can be in a book file (a
        // user's own book, a key collision); such a move is never offered.
        if ((position.board[moveTo(move)] & 7) == KingType) return;
        Position after = position;
        uint32_t changedSquares = 0, priorContents = 0;
        makeMove(after, move, changedSquares, priorContents, QueenType);
        if (inCheck(side, after)) return;
        const BookEntry* entry = findBookEntry(book, boardIndexKey(after), boardLockKey(after));
        if (!entry || repetitionCount(after) != 0) return;
        moves[count] = move;
        weights[count] = entry->weight;
        ++count;
    });
    return count;
}

Move chooseBookMove(int side, int n, const Move* moves, const int* weights, int& weight) {
    Move candidateMoves[MaxBookMoves];
    int candidateWeights[MaxBookMoves];
    int candidates = 0;
    for (int k = 0; k < n && k < MaxBookMoves; ++k) {
        const bool forSide = side == White ? weights[k] >= 0 : weights[k] <= 0;
        if (!forSide) continue;
        candidateMoves[candidates] = moves[k];
        candidateWeights[candidates] = weights[k];
        ++candidates;
    }
    if (candidates == 0) return NoMove;
    // A main line (+-2) is kept at the first draw; anything else gets a second
    // draw, and a weight of 0 a third, so that avoided positions come up rarely.
    int pick = drawRandom() % candidates;
    if (std::abs(candidateWeights[pick]) != 2) pick = drawRandom() % candidates;
    if (candidateWeights[pick] == 0) pick = drawRandom() % candidates;
    weight = candidateWeights[pick];
    return candidateMoves[pick];
}

void forgetLostLine(OpeningBook& book, int winner, const Position& startPosition,
                    const GameRecord& game, int gamePly) {
    const int firstPly = startPosition.ply;
    const int lastPly = gamePly - 1 < BookLearningDepth ? gamePly - 1 : BookLearningDepth;
    if (firstPly < 1 || lastPly < firstPly) return;

    // line[ply] is the game position that had that ply counter; the move made
    // at ply k has its text in entry k - 1 of the record.
    Position line[BookLearningDepth + 1];
    line[firstPly] = startPosition;
    int reached = firstPly;
    while (reached < lastPly && reached <= game.moveCount) {
        char text[MoveTextSize + 1] = {};
        std::memcpy(text, game.moveText[reached - 1], MoveTextSize);
        Position next = line[reached];
        if (!readMove(text, next, 0, nullptr)) break;
        line[++reached] = next;
    }

    Move moves[MaxBookMoves];
    int weights[MaxBookMoves];
    for (int ply = reached; ply >= firstPly; --ply) {
        if (line[ply].sideToMove == winner) removeBookPosition(book, line[ply]);
        else if (bookMoves(book, line[ply], moves, weights) > 0) break;
    }
}

void loadOpeningBook() {
    clearBook(engineBook);
    loadBook(engineBook, activeGameOptions.bookFileName);
}

bool pickBookMove(const Position& gamePosition, Move& move, int& weight) {
    if (gamePosition.ply >= BookPlyLimit) return false;
    Move moves[MaxBookMoves];
    int weights[MaxBookMoves];
    const int n = bookMoves(engineBook, gamePosition, moves, weights);
    if (n == 0) return false;
    seedRandom(static_cast<uint32_t>(processClockMs()));
    const Move chosen = chooseBookMove(gamePosition.sideToMove, n, moves, weights, weight);
    if (chosen == NoMove) return false;
    pendingPromotion = QueenType;
    move = chosen;
    return true;
}

void forgetLostLine(int winner) {
    // The search thread reads the book at the start of every search: it must
    // be idle while entries change under it.
    waitForSearchIdle();
    forgetLostLine(engineBook, winner, gameStartPosition, currentGame, currentPosition.ply);
}
