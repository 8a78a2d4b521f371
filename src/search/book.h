#pragma once
// The opening book: a position book. Each stored position carries a signed
// weight; a move is a book move when the position it reaches is in the book.
// Positions reached by White's move carry weights >= 0, those reached by
// Black's move weights <= 0; +-2 is a main line, +-1 a playable side line and
// 0 a position kept only so that the side to choose avoids it.
#include <cstdint>

#include "board/gamerecord.h"
#include "board/move.h"
#include "board/position.h"

constexpr int BookTableSize = 1 << 17;          // one slot per bucket
constexpr uint32_t BookBucketMask = BookTableSize - 1;
constexpr int BookPoolSize = 250000;            // chained entries, handed out in order
constexpr int16_t EmptyBookWeight = -30000;
constexpr int BookCountingWeight = 101;         // a record of this weight counts a stored weight up
constexpr int BookCountingFloor = 100;          // ... when the stored weight is above this
constexpr int BookPlyLimit = 70;                // the book is not consulted from this game ply on
constexpr int BookLearningDepth = 60;           // learning looks back at most this many plies
constexpr int BookRecordSize = 10;              // bytes per file record
constexpr int32_t NoBookEntry = -1;
constexpr int MaxBookMoves = 256;               // the caller's arrays hold a move list's worth

// One position. next indexes the pool (NoBookEntry: end of chain) so that the
// record has the same layout and meaning in both builds.
struct BookEntry {
    uint32_t lock;      // board lock key
    int32_t next;
    uint16_t check;     // bits 16..31 of the board index key
    int16_t weight;     // EmptyBookWeight: empty
};
static_assert(sizeof(BookEntry) == 12, "book entries are the same on 32 and 64 bits");

struct OpeningBook {
    BookEntry table[BookTableSize];
    BookEntry pool[BookPoolSize];
    int32_t poolUsed;   // never decreases
    int32_t stored;     // positions in the book
};

// The engine's book, used by the search thread and, between games, by learning.
extern OpeningBook engineBook;

void clearBook(OpeningBook& book);
// Enters one position (the loading rules: replace, count up with weight 101,
// chain through the pool, drop when the pool is full).
void addBookRecord(OpeningBook& book, uint32_t indexKey, uint32_t lockKey, int16_t weight);
// Reads a book file (10-byte little-endian records; a partial last record is
// ignored) into the book on top of what it holds, with the effect of
// addBookRecord on each record in file order but in time proportional to the
// records, however their keys fall into buckets. Reading stops once every
// table and pool slot is taken (later records could only change weights) and
// after MaxBookRecordsRead records at the latest. 1 when the file was opened;
// 0 when it is missing or no regular file.
constexpr int64_t MaxBookRecordsRead = int64_t{16} * (BookTableSize + BookPoolSize);
int loadBook(OpeningBook& book, const char* fileName);
// The 10 bytes of one file record (the builder writes what loadBook reads).
void encodeBookRecord(uint8_t* out, uint32_t indexKey, uint32_t lockKey, int16_t weight);

const BookEntry* findBookEntry(const OpeningBook& book, uint32_t indexKey, uint32_t lockKey);
// Deletes the position if stored; true when it was. A table slot takes over
// the entry chained behind it; a pool entry is unlinked (its slot is not reused).
bool removeBookEntry(OpeningBook& book, uint32_t indexKey, uint32_t lockKey);
bool removeBookPosition(OpeningBook& book, const Position& position);

// The legal moves of the side to move whose resulting position is in the book
// and has not occurred in the game since the last capture or pawn move, with
// the weights of those positions, in generator order. moves and weights hold
// at least MaxBookMoves entries.
int bookMoves(const OpeningBook& book, const Position& position, Move* moves, int* weights);
// The choice among n book moves with the engine's random generator as it is
// seeded now: the side's candidates (White weight >= 0, Black <= 0), weight +-2
// favoured, 0 avoided. NoMove when the side has no candidate.
Move chooseBookMove(int side, int n, const Move* moves, const int* weights, int& weight);
// Learning after the game was won by winner: removes the positions the loser
// steered into, from the end of its book line back to the last position where
// it still has another book move. The game is rebuilt from startPosition and
// the move texts of game; gamePly is the ply counter of the final position.
void forgetLostLine(OpeningBook& book, int winner, const Position& startPosition,
                    const GameRecord& game, int gamePly);

// Start-up: loads the engine's book from the named file.
void loadOpeningBook(const char* fileName);
// The root driver's book step: true with a move and its weight when the book
// has a move for the side to move (never from ply BookPlyLimit on).
bool pickBookMove(const Position& gamePosition, Move& move, int& weight);
