#include "search/book.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "platform/clock.h"
#include "platform/data_file.h"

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

// The weight after a further record of the same position.
int16_t mergedWeight(int16_t stored, int16_t record) {
    if (record != BookCountingWeight) return record;
    if (stored > BookCountingFloor && stored < INT16_MAX) return static_cast<int16_t>(stored + 1);
    return stored;
}

// A file is read in pieces of at most as many records as the book has
// entries, so that the working memory is bounded whatever the file's length.
constexpr int32_t BookCapacity = BookTableSize + BookPoolSize;
constexpr int32_t ChunkRecords = BookCapacity;

// One position while a file is loaded: a book entry already present
// (reference < 0: -1 - entry number, table slots first, then the pool) or a
// file record (reference = its number in the file).
struct LoadItem {
    uint64_t identity;   // board index key above the lock key: equal exactly for one position
    int32_t reference;
    int16_t weight;
};

uint64_t identityOf(uint32_t indexKey, uint32_t lockKey) { return uint64_t{indexKey} << 32 | lockKey; }

// Everything a load works with, taken once before the book changes: without
// it the book stays as it was, and nothing is allocated while records are
// entered. entries bounds the book's entries during the load.
struct LoadWorkspace {
    std::vector<uint8_t> bytes;       // one piece of the file
    std::vector<LoadItem> items;      // the book's entries and the piece's records
    std::vector<LoadItem> sorted;
    std::vector<int32_t> newAt;       // per record: its merged item, or -1
    std::vector<int32_t> tail;        // per bucket: the last entry of its chain, -1 when its slot is empty
    std::vector<uint32_t> start;      // per 16-bit digit: where its items go

    LoadWorkspace(int32_t pieceRecords, int32_t entries)
        : bytes(static_cast<size_t>(pieceRecords) * BookRecordSize),
          sorted(static_cast<size_t>(entries) + static_cast<size_t>(pieceRecords)),
          newAt(static_cast<size_t>(pieceRecords)),
          tail(BookTableSize),
          start(65537) {
        items.reserve(sorted.size());
    }
};

// Stable sort by identity in four passes of 16 bits: the time per item is
// bounded whatever the keys are.
void sortByIdentity(LoadWorkspace& work) {
    std::vector<LoadItem>& items = work.items;
    std::vector<LoadItem>& sorted = work.sorted;
    sorted.resize(items.size());
    for (int shift = 0; shift < 64; shift += 16) {
        std::fill(work.start.begin(), work.start.end(), 0);
        for (const LoadItem& item : items) ++work.start[((item.identity >> shift) & 0xFFFF) + 1];
        for (size_t digit = 1; digit < work.start.size(); ++digit) work.start[digit] += work.start[digit - 1];
        for (const LoadItem& item : items) sorted[work.start[(item.identity >> shift) & 0xFFFF]++] = item;
        items.swap(sorted);
    }
}

BookEntry& entryNumber(OpeningBook& book, int32_t number) {
    return number < BookTableSize ? book.table[number] : book.pool[number - BookTableSize];
}

// Enters the records in file order with the effect of addBookRecord on each,
// in time proportional to the records and the book: the records of each
// position are merged after sorting, and new positions are appended through
// the tail of their bucket's chain instead of walking it.
void addBookRecords(OpeningBook& book, LoadWorkspace& work, int32_t records) {
    const uint8_t* bytes = work.bytes.data();
    std::vector<LoadItem>& items = work.items;
    std::vector<int32_t>& newAt = work.newAt;
    std::vector<int32_t>& tail = work.tail;
    items.clear();
    std::fill(newAt.begin(), newAt.begin() + records, -1);
    std::fill(tail.begin(), tail.end(), -1);
    for (int32_t bucket = 0; bucket < BookTableSize; ++bucket) {
        if (isEmpty(book.table[bucket])) continue;
        for (int32_t number = bucket;;) {
            const BookEntry& entry = entryNumber(book, number);
            const uint32_t indexKey = static_cast<uint32_t>(entry.check) << 16 | (bucket & 0xFFFF);
            items.push_back({identityOf(indexKey, entry.lock), -1 - number, entry.weight});
            tail[bucket] = number;
            if (entry.next == NoBookEntry) break;
            number = BookTableSize + entry.next;
        }
    }
    for (int32_t k = 0; k < records; ++k) {
        const uint8_t* record = bytes + static_cast<size_t>(k) * BookRecordSize;
        // Decoded byte by byte, so that the file means the same on every build.
        const uint32_t lockKey = littleEndian(record, 4);
        const uint32_t indexKey = (littleEndian(record + 4, 2) << 16) | littleEndian(record + 8, 2);
        const auto weight = static_cast<int16_t>(static_cast<uint16_t>(littleEndian(record + 6, 2)));
        // The empty marker cannot be stored (see addBookRecord).
        if (weight != EmptyBookWeight) items.push_back({identityOf(indexKey, lockKey), k, weight});
    }
    sortByIdentity(work);

    // Merge each position's records in file order; a position not yet in the
    // book is entered where its first record stands in the file.
    for (size_t first = 0; first < items.size();) {
        size_t last = first + 1;
        int16_t weight = items[first].weight;
        for (; last < items.size() && items[last].identity == items[first].identity; ++last)
            weight = mergedWeight(weight, items[last].weight);
        if (items[first].reference < 0) {
            entryNumber(book, -1 - items[first].reference).weight = weight;
        } else {
            items[first].weight = weight;
            newAt[static_cast<size_t>(items[first].reference)] = static_cast<int32_t>(first);
        }
        first = last;
    }
    for (int32_t k = 0; k < records; ++k) {
        if (newAt[static_cast<size_t>(k)] < 0) continue;
        const LoadItem& item = items[static_cast<size_t>(newAt[static_cast<size_t>(k)])];
        const uint32_t indexKey = static_cast<uint32_t>(item.identity >> 32);
        const BookEntry entry = {static_cast<uint32_t>(item.identity), NoBookEntry, checkOf(indexKey), item.weight};
        const int32_t bucket = static_cast<int32_t>(indexKey & BookBucketMask);
        if (tail[bucket] < 0) {
            book.table[bucket] = entry;
            tail[bucket] = bucket;
        } else {
            if (book.poolUsed >= BookPoolSize) continue;   // full: the record is dropped
            const int32_t slot = book.poolUsed++;
            book.pool[slot] = entry;
            entryNumber(book, tail[bucket]).next = slot;
            tail[bucket] = BookTableSize + slot;
        }
        book.stored += 1;
    }
}

bool bookIsFull(const OpeningBook& book) {
    if (book.poolUsed < BookPoolSize) return false;
    for (const BookEntry& slot : book.table)
        if (isEmpty(slot)) return false;
    return true;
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
            entry->weight = mergedWeight(entry->weight, weight);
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
    int64_t length = -1;
    std::FILE* file = openDataFile(fileName, length);
    if (!file) return 0;
    // Records beyond the book's capacity are dropped as they come; once every
    // slot is taken, and at the latest after MaxBookRecordsRead records, the
    // rest of the file is not read at all, so that start-up stays short
    // whatever the file's length. A partial last record is never read.
    const int64_t records = std::min(length / BookRecordSize, MaxBookRecordsRead);
    const auto pieceRecords = static_cast<int32_t>(std::min<int64_t>(records, ChunkRecords));
    const auto entries = static_cast<int32_t>(std::min<int64_t>(BookCapacity, int64_t{book.stored} + records));
    std::unique_ptr<LoadWorkspace> work;
    try {
        work = std::make_unique<LoadWorkspace>(pieceRecords, entries);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        return 0;
    }
    for (int64_t done = 0; done < records && !bookIsFull(book);) {
        const auto wanted = static_cast<int32_t>(std::min<int64_t>(records - done, pieceRecords));
        const size_t read = std::fread(work->bytes.data(), BookRecordSize, static_cast<size_t>(wanted), file);
        if (read > 0) addBookRecords(book, *work, static_cast<int32_t>(read));
        if (read < static_cast<size_t>(wanted)) break;   // the file got shorter
        done += wanted;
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

void loadOpeningBook(const char* fileName) {
    clearBook(engineBook);
    loadBook(engineBook, fileName);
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
