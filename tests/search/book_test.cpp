/*
 * Checks the opening book from raw file bytes up to move choice and learning. Positions come from
 * FEN strings or SAN lines, are reduced to an index key and a lock key, and go into a book that
 * the tests then query by key, by offered moves or by weighted choice. The fixture gives each test
 * an empty book, but the current game, the random generator and engineBook are globals, so tests
 * that use them clear or seed them first. Table-driven cases reuse one book and empty it between
 * cases, because adding and loading both work on top of what is already there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/gamerecord.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/tables.h"
#include "search/book.h"

namespace {

class Book : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, whereas SetUp runs again for each test.
    static void SetUpTestSuite() {
        buildEvalTables();
        keyRandom();
    }
    // The game record is global and is filled by play with record = 1. Without clearing it,
    // positions of an earlier test could count as repetitions and suppress book moves here.
    void SetUp() override {
        book = std::make_unique<OpeningBook>();
        clearBook(*book);
        clearGameRecord(nullptr);
    }
    // The table and the pool are arrays inside OpeningBook, so the object lives on the heap rather
    // than inside the fixture.
    std::unique_ptr<OpeningBook> book;
};

Position fromFen(const char* fen) {
    Position position;
    // EXPECT does not end the test: a FEN that fails to parse is reported with its text, and the
    // position is returned all the same.
    EXPECT_EQ(parseFen(position, fen, static_cast<int>(std::strlen(fen))), 1) << fen;
    return position;
}

Position startPosition() {
    Position position;
    setStartPosition(position);
    return position;
}

// Plays SAN moves from the start position; record = 1 enters them in the
// current game (its repetition keys included).
Position play(const std::vector<const char*>& moves, int record = 0, Position position = startPosition()) {
    // readMove advances the by-value copy, so the caller's position stays as it was and can start
    // several lines. A move that is not accepted is reported, and the loop goes on with the next
    // one.
    for (const char* text : moves) EXPECT_EQ(readMove(text, position, record, nullptr), 1) << text;
    return position;
}

// Keys are computed from the board here instead of being read from the position, so positions
// fresh from makeMove can be stored without a key update. Weights must fit in 16 bits.
void store(OpeningBook& book, const Position& position, int weight) {
    addBookRecord(book, boardIndexKey(position), boardLockKey(position), static_cast<int16_t>(weight));
}

// Looks up with the same two key functions as store; if the two helpers differed, every lookup
// would miss.
bool holds(const OpeningBook& book, const Position& position) {
    return findBookEntry(book, boardIndexKey(position), boardLockKey(position)) != nullptr;
}

// Square 22 is a8, and each rank further down adds 10. Example: 86 gives 64, so column 4 is 'e'
// and '8' - 6 is '2', hence e2.
std::string squareName(int square) {
    return {static_cast<char>('a' + (square - 22) % 10), static_cast<char>('8' - (square - 22) / 10)};
}

// The book moves as "e2e4:2 d2d4:2" in the order offered.
std::string offered(const OpeningBook& book, const Position& position) {
    Move moves[MaxBookMoves];
    int weights[MaxBookMoves];
    // Fills both arrays in parallel and returns how many entries are valid; weights[k] belongs to
    // moves[k].
    const int n = bookMoves(book, position, moves, weights);
    std::string text;
    for (int k = 0; k < n; ++k) {
        const Move move = moves[k];
        // A castling code names no squares, so it has to be caught before moveFrom and moveTo are
        // applied.
        const std::string coordinates = isCastling(move) ? "castle" : squareName(moveFrom(move)) + squareName(moveTo(move));
        text += (k ? " " : "") + coordinates + ":" + std::to_string(weights[k]);
    }
    return text;
}

// A generated (pseudo-legal) move given as "e2d2".
Move generatedMove(const Position& position, const char* coordinates) {
    // The generator works on a copy, which leaves the caller's position untouched.
    Position work = position;
    MoveList list;
    // The list carries the check status into generateMoves, so it has to be set before the call.
    list.checkInfo() = inCheck(position.sideToMove, position) ? 1 : 0;
    generateMoves(position.sideToMove, work, list);
    Move found = NoMove;
    forEachMove(list, [&](Move move) {
        // Castling is skipped because its code has no squares to compare. Should several moves
        // share both squares, the last one visited is returned.
        if (!isCastling(move) && squareName(moveFrom(move)) + squareName(moveTo(move)) == coordinates) found = move;
    });
    EXPECT_NE(found, NoMove) << coordinates;
    return found;
}

Position afterMove(const Position& position, Move move) {
    Position after = position;
    uint32_t changed = 0, prior = 0;
    // changed and prior are what updateKeys would need. They are dropped here because store
    // derives its keys from the board. Legality is not tested, which lets callers build positions
    // after illegal moves.
    makeMove(after, move, changed, prior, QueenType);
    return after;
}

std::string writeTemporary(const std::vector<uint8_t>& bytes) {
    // mkstemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal. The file exists from then on, and the caller removes it.
    char name[] = "/tmp/quillon-book-XXXXXX";
    const int descriptor = mkstemp(name);
    EXPECT_GE(descriptor, 0);
    FILE* file = fdopen(descriptor, "wb");
    // An empty vector leaves a file of length zero, which the test of truncated files relies on.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Closes the underlying descriptor as well, and flushes the bytes before the book loader opens
    // the file by name.
    std::fclose(file);
    return name;
}

// The weight is a plain int for easy brace initialisation; encode narrows it to the 16 bits of the
// file format.
struct Record {
    uint32_t indexKey;
    uint32_t lockKey;
    int weight;
};

std::vector<uint8_t> encode(const std::vector<Record>& records) {
    std::vector<uint8_t> bytes;
    for (const Record& record : records) {
        uint8_t encoded[BookRecordSize];
        encodeBookRecord(encoded, record.indexKey, record.lockKey, static_cast<int16_t>(record.weight));
        bytes.insert(bytes.end(), encoded, encoded + BookRecordSize);
    }
    return bytes;
}

TEST_F(Book, RecordLayoutIsLittleEndianLockIndexHighWeightIndexLow) {
    uint8_t bytes[BookRecordSize];
    // The index key is split around the weight: its high half 0x1234 becomes 34 12 after the lock,
    // its low half 0x5678 becomes 78 56 at the end. The weight -2 is 0xFFFE in 16 bits, hence FE
    // FF.
    encodeBookRecord(bytes, 0x12345678u, 0xA1B2C3D4u, -2);
    const uint8_t expected[BookRecordSize] = {0xD4, 0xC3, 0xB2, 0xA1, 0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56};
    EXPECT_EQ(0, std::memcmp(bytes, expected, BookRecordSize));
}

TEST_F(Book, LoadingMergesRecordsOfOnePosition) {
    const uint32_t key = 0x00150003u, lock = 0xCAFEF00Du;
    struct Case {
        const char* name;
        std::vector<int> weights;   // records of the same position, in file order
        int expected;
    };
    // A record of 101 for a known position is an increment, not a weight, and takes effect only if
    // the stored weight is above 100. So 150 followed by three such records goes 151, 152, 153,
    // while 100 stays 100. Other weights overwrite, except the empty marker, which is ignored.
    const Case cases[] = {
        {"a later record replaces the weight", {2, -1}, -1},
        {"weight 101 leaves 100 unchanged", {100, 101}, 100},
        {"weight 101 leaves a small weight unchanged", {2, 101, 101}, 2},
        {"weight 101 counts 101 up", {101, 101}, 102},
        {"weight 101 counts every time above 100", {150, 101, 101, 101}, 153},
        {"a first record of 101 is stored as it is", {101}, 101},
        {"an ordinary weight after counting replaces it", {101, 101, 7}, 7},
        {"the empty marker is not a weight", {3, EmptyBookWeight}, 3},
    };
    for (const Case& c : cases) {
        std::vector<Record> records;
        for (int weight : c.weights) records.push_back({key, lock, weight});
        const std::string name = writeTemporary(encode(records));
        // All cases use the same key, so a weight left from the previous case would turn the first
        // record into an update.
        clearBook(*book);
        ASSERT_EQ(loadBook(*book, name.c_str()), 1) << c.name;
        std::remove(name.c_str());
        const BookEntry* entry = findBookEntry(*book, key, lock);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->weight, c.expected) << c.name;
        // stored counts distinct positions, not records read.
        EXPECT_EQ(book->stored, 1) << c.name;
    }
}

TEST_F(Book, TruncatedOrMissingFiles) {
    const std::vector<Record> records = {{1, 11, 2}, {2, 22, -2}, {3, 33, 1}};
    std::vector<uint8_t> bytes = encode(records);
    // That leaves 27 of 30 bytes. The third record keeps its lock, the high half of its index key
    // and one weight byte, so it must be ignored as a whole while the two before it count.
    bytes.resize(2 * BookRecordSize + 7);   // the third record is cut off
    const std::string name = writeTemporary(bytes);
    ASSERT_EQ(loadBook(*book, name.c_str()), 1);
    std::remove(name.c_str());
    EXPECT_EQ(book->stored, 2);
    EXPECT_NE(findBookEntry(*book, 2, 22), nullptr);
    EXPECT_EQ(findBookEntry(*book, 3, 33), nullptr);

    const std::string empty = writeTemporary({});
    clearBook(*book);
    // An existing file without records loads successfully; the return value 0 is for a file that
    // cannot be read, as with the missing path below.
    EXPECT_EQ(loadBook(*book, empty.c_str()), 1);
    std::remove(empty.c_str());
    EXPECT_EQ(book->stored, 0);

    EXPECT_EQ(loadBook(*book, "/nonexistent/TestBook.qcb"), 0);
    EXPECT_EQ(book->stored, 0);
}

TEST_F(Book, ChainsSurviveRemovalAnywhere) {
    // Five positions in one bucket: same low 17 bits, different checks.
    auto keyOf = [](int k) { return (static_cast<uint32_t>(k + 1) << 17) | 0x0ABCu; };
    struct Case {
        const char* name;
        int removed;
    };
    // Entry 0 came first and occupies the table slot itself, so removing it must still leave the
    // pool entries behind it reachable. The other two cases relink or cut the chain inside the
    // pool.
    const Case cases[] = {{"head with a chain behind it", 0}, {"middle", 2}, {"tail", 4}};
    for (const Case& c : cases) {
        clearBook(*book);
        for (int k = 0; k < 5; ++k) addBookRecord(*book, keyOf(k), 100 + k, static_cast<int16_t>(k));
        // Five entries share one bucket: one sits in the table slot and the other four take pool
        // slots.
        EXPECT_EQ(book->poolUsed, 4) << c.name;
        EXPECT_TRUE(removeBookEntry(*book, keyOf(c.removed), 100 + c.removed)) << c.name;
        // A second removal finds nothing and must report that, without lowering stored again.
        EXPECT_FALSE(removeBookEntry(*book, keyOf(c.removed), 100 + c.removed)) << c.name;
        EXPECT_EQ(book->stored, 4) << c.name;
        for (int k = 0; k < 5; ++k) {
            const BookEntry* entry = findBookEntry(*book, keyOf(k), 100 + k);
            if (k == c.removed) {
                EXPECT_EQ(entry, nullptr) << c.name;
            } else {
                ASSERT_NE(entry, nullptr) << c.name << " lost " << k;
                // The weight equals k, so an entry that was moved during the removal but mixed up
                // with another would show.
                EXPECT_EQ(entry->weight, k) << c.name;
            }
        }
        // Same check, different lock: a different position.
        EXPECT_EQ(findBookEntry(*book, keyOf(1), 999), nullptr) << c.name;
    }
    // The only entry of a bucket: the slot becomes empty and usable again.
    clearBook(*book);
    addBookRecord(*book, 5, 6, 2);
    EXPECT_TRUE(removeBookEntry(*book, 5, 6));
    EXPECT_EQ(findBookEntry(*book, 5, 6), nullptr);
    addBookRecord(*book, 5, 7, -1);
    // The new entry went into the freed table slot; had the slot still counted as taken, it would
    // have used the pool.
    EXPECT_EQ(book->poolUsed, 0);
    ASSERT_NE(findBookEntry(*book, 5, 7), nullptr);
}

TEST_F(Book, RecordsBeyondThePoolAreDropped) {
    // Keys 0, 1, 2, ... fill every table slot, then the pool, then nothing more.
    const int capacity = BookTableSize + BookPoolSize;
    // Three keys more than fit are entered: capacity, capacity + 1 and capacity + 2 must be
    // dropped without disturbing the counts.
    for (uint32_t key = 0; key < static_cast<uint32_t>(capacity + 3); ++key) addBookRecord(*book, key, key, 1);
    EXPECT_EQ(book->poolUsed, BookPoolSize);
    EXPECT_EQ(book->stored, capacity);
    EXPECT_NE(findBookEntry(*book, capacity - 1, capacity - 1), nullptr);
    EXPECT_EQ(findBookEntry(*book, capacity, capacity), nullptr);
    EXPECT_EQ(findBookEntry(*book, capacity + 2, capacity + 2), nullptr);
    // A known position is still updated when the pool is full.
    addBookRecord(*book, BookTableSize + 5, BookTableSize + 5, -2);
    // This key shares its bucket with key 5, which holds the table slot, so the updated entry is
    // one in the pool.
    EXPECT_EQ(findBookEntry(*book, BookTableSize + 5, BookTableSize + 5)->weight, -2);
}

TEST_F(Book, CastlingAndEnPassantDoNotSeparatePositions) {
    // Stored from a set-up without castling rights, found from one with them.
    const Position withRights = fromFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -");
    const Position withoutRights = fromFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w - -");
    // The stored child has no castling rights, while the child reached from withRights still has
    // some. They match only because the book's keys leave the rights out.
    store(*book, afterMove(withoutRights, generatedMove(withoutRights, "a1b1")), 2);
    EXPECT_EQ(offered(*book, withRights), "a1b1:2");

    // After 1.e4 the game position has an en-passant square; the stored one has none.
    store(*book, fromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"), 2);
    EXPECT_EQ(offered(*book, startPosition()), "e2e4:2");
}

TEST_F(Book, MovesThatRepeatTheGameAreNotOffered) {
    // 1.Nf3 Nf6 2.Ng1: Black's Ng8 would bring back the start position.
    const Position now = play({"Nf3", "Nf6", "Ng1"}, 1);
    // Weight -2 would make the retreat Black's preferred move, so its absence from the result is
    // due to the repetition rule. That rule needs the game entered with record = 1 above.
    store(*book, startPosition(), -2);
    // record stays 0 here: this line is only a way to build a position and must not extend the
    // current game.
    store(*book, play({"Nc6"}, 0, now), -1);
    EXPECT_EQ(offered(*book, now), "b8c6:-1");
}

TEST_F(Book, MovesThatLeaveTheKingAttackedAreNotOffered) {
    // The rook on e2 is pinned: a book holding the position after Rd2 (a
    // user's book, a key collision) must not make the engine play it.
    const Position pinned = fromFen("4r1k1/8/8/8/8/8/4R3/4K3 w - -");
    // Rd2 leaves the e-file and exposes the king to the rook on e8. Re5 stays on the file, so it
    // is legal and must survive the filter.
    store(*book, afterMove(pinned, generatedMove(pinned, "e2d2")), 2);
    store(*book, afterMove(pinned, generatedMove(pinned, "e2e5")), 1);
    EXPECT_EQ(offered(*book, pinned), "e2e5:1");

    // In check, only evasions are offered.
    const Position checked = fromFen("4k3/8/8/8/8/8/3P4/r3K2R w K -");
    // Rh2 ignores the check from a1, while Ke2 steps off the first rank.
    store(*book, afterMove(checked, generatedMove(checked, "h1h2")), 2);
    store(*book, afterMove(checked, generatedMove(checked, "e1e2")), 1);
    EXPECT_EQ(offered(*book, checked), "e1e2:1");
}

TEST_F(Book, ChoiceRespectsTheSideToMove) {
    // Codes start at 101 so that a chosen move maps back to its index as chosen - 101.
    const Move moves[] = {101, 102, 103, 104};
    struct Case {
        const char* name;
        int side;
        std::vector<int> weights;
        Move expected;   // NoMove: no book move
    };
    // White may take weights of zero and above, Black those of zero and below. In the fourth case
    // Black's candidate is therefore the 0 at index 2, move 103. With a single candidate the
    // result does not depend on the random draws.
    const Case cases[] = {
        {"White with only negative weights", White, {-2, -1, -2}, NoMove},
        {"Black with only positive weights", Black, {2, 1, 2}, NoMove},
        {"White takes its only candidate", White, {-2, 1, -1}, 102},
        {"Black takes its only candidate", Black, {2, 1, 0, 2}, 103},
        {"no book moves at all", White, {}, NoMove},
    };
    for (const Case& c : cases) {
        seedRandom(12345);
        int weight = 99;
        const Move chosen = chooseBookMove(c.side, static_cast<int>(c.weights.size()), moves, c.weights.data(), weight);
        EXPECT_EQ(chosen, c.expected) << c.name;
        if (c.expected != NoMove) {
            EXPECT_EQ(weight, c.weights[chosen - 101]) << c.name;
        }
    }
}

TEST_F(Book, ChoiceFavoursMainLinesAndAvoidsZero) {
    // Three candidates of weights 2, 1 and 0 (a fourth belongs to the other
    // side). A 2 is kept at the first draw, anything else drawn again, a 0
    // drawn once more: P(2) = 17/27, P(1) = 8/27, P(0) = 2/27.
    struct Case {
        const char* name;
        int side;
        std::vector<int> weights;
        std::vector<double> expected;
    };
    // With three candidates, 2 is kept at once with 1/3. Otherwise (2/3) a second draw gives 2
    // with 1/3, or with 1/9 by way of a 0 and the third draw: 1/3 + 2/3 * 4/9 = 17/27. Weight 1
    // gets 2/3 * 4/9 = 8/27, and 0 must be drawn twice in a row: 2/3 * 1/9 = 2/27.
    const Case cases[] = {
        {"White", White, {2, -2, 1, 0}, {17.0 / 27, 0.0, 8.0 / 27, 2.0 / 27}},
        {"Black", Black, {0, -1, 1, -2}, {2.0 / 27, 8.0 / 27, 0.0, 17.0 / 27}},
    };
    // Here a move's code is its index, so chosen can index weights and counts directly. That is
    // why its range is asserted, not just expected, before use.
    const Move moves[] = {0, 1, 2, 3};
    constexpr int Trials = 27000;
    for (const Case& c : cases) {
        seedRandom(2718);
        int counts[4] = {};
        for (int trial = 0; trial < Trials; ++trial) {
            int weight = 0;
            const Move chosen = chooseBookMove(c.side, 4, moves, c.weights.data(), weight);
            ASSERT_GE(chosen, 0);
            ASSERT_LT(chosen, 4);
            EXPECT_EQ(weight, c.weights[chosen]);
            counts[chosen] += 1;
        }
        // The standard deviation of the 17/27 share over 27000 trials is about 0.003, so the
        // tolerance is roughly four of them. The fixed seed makes the outcome repeatable.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(static_cast<double>(counts[k]) / Trials, c.expected[k], 0.012) << c.name << " move " << k;
    }
}

TEST_F(Book, EngineBookIsNotConsultedFromPly70) {
    // pickBookMove consults the global engineBook, not the fixture's book, so it is emptied before
    // use and again at the end.
    clearBook(engineBook);
    store(engineBook, play({"e4"}), 2);
    Position position = startPosition();
    Move move = NoMove;
    int weight = 0;
    // Only the ply changes between the two calls; the board stays at the start position, so the
    // differing result comes from the limit alone.
    position.ply = BookPlyLimit - 1;
    EXPECT_TRUE(pickBookMove(position, move, weight));
    EXPECT_EQ(weight, 2);
    EXPECT_EQ(squareName(moveFrom(move)) + squareName(moveTo(move)), "e2e4");
    position.ply = BookPlyLimit;
    EXPECT_FALSE(pickBookMove(position, move, weight));
    clearBook(engineBook);
}

TEST_F(Book, LearningForgetsTheLosersLastBookPositions) {
    struct Case {
        const char* name;
        int winner;
        std::vector<const char*> extraLines;                // alternatives stored besides the game's line
        std::vector<std::vector<const char*>> gone, kept;   // positions after these moves
    };
    const std::vector<const char*> game = {"e4", "e5", "Nf3", "Nc6", "Bc4", "Nf6", "Ng5", "d5"};
    const std::vector<std::vector<const char*>> bookLine = {
        {"e4"}, {"e4", "e5"}, {"e4", "e5", "Nf3"}, {"e4", "e5", "Nf3", "Nc6"}};
    // Forgetting walks back from the end of the game to the loser's last move that led into the
    // book. If the book then still offers the loser another move at that point, it stops; if not,
    // the loser's previous choice goes as well. Positions reached by the winner's moves stay. 1.d4
    // is stored in each case, so a White loser keeps a first move.
    const Case cases[] = {
        {"White lost, another second move: only the last White choice goes", Black,
         {"e4", "e5", "Nc3"},
         {{"e4", "e5", "Nf3"}},
         {{"e4"}, {"e4", "e5"}, {"e4", "e5", "Nf3", "Nc6"}, {"e4", "e5", "Nc3"}, {"d4"}}},
        {"White lost, Nf3 was the only second move: 1.e4 goes too", Black,
         {},
         {{"e4", "e5", "Nf3"}, {"e4"}},
         {{"e4", "e5"}, {"e4", "e5", "Nf3", "Nc6"}, {"d4"}}},
        {"Black lost, another reply to 2.Nf3: only the last Black choice goes", White,
         {"e4", "e5", "Nf3", "Nf6"},
         {{"e4", "e5", "Nf3", "Nc6"}},
         {{"e4"}, {"e4", "e5"}, {"e4", "e5", "Nf3"}, {"e4", "e5", "Nf3", "Nf6"}, {"d4"}}},
        {"Black lost with no other first reply: 1...e5 goes too", White,
         {},
         {{"e4", "e5", "Nf3", "Nc6"}, {"e4", "e5"}},
         {{"e4"}, {"e4", "e5", "Nf3"}, {"d4"}}},
    };
    for (const Case& c : cases) {
        clearBook(*book);
        clearGameRecord(nullptr);
        // A line of odd length ends with a White move and gets White's weight 2, an even one ends
        // with a Black move and gets -2.
        for (const auto& line : bookLine) store(*book, play(line), line.size() % 2 ? 2 : -2);
        store(*book, play({"d4"}), 2);
        if (!c.extraLines.empty()) store(*book, play(c.extraLines), c.extraLines.size() % 2 ? 2 : -2);
        // The whole game is recorded, including moves past the book line, so the learning has to
        // skip those that were never in the book.
        const Position final = play(game, 1);
        // The game is replayed from the given start position up to final.ply, so that position
        // must be the one the recorded game began from.
        forgetLostLine(*book, c.winner, startPosition(), currentGame, final.ply);
        for (const auto& line : c.gone) EXPECT_FALSE(holds(*book, play(line))) << c.name << ": after " << line.back();
        for (const auto& line : c.kept) EXPECT_TRUE(holds(*book, play(line))) << c.name << ": after " << line.back();
    }
}

TEST_F(Book, LearningReplaysAGameSetUpWithBlackToMove) {
    // The record of a set-up game starts at the set-up's ply (2 here).
    const Position setUp = fromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    store(*book, play({"e5"}, 0, setUp), -2);
    store(*book, play({"e5", "Nf3"}, 0, setUp), 2);
    store(*book, play({"e5", "Nc3"}, 0, setUp), 2);
    // The game must be recorded from setUp, since the same position is handed to forgetLostLine
    // for the replay.
    const Position final = play({"e5", "Nf3", "Nc6", "Bc4", "Nf6"}, 1, setUp);
    // White lost. Nf3 is its last book choice and goes; Nc3 remains as an alternative, so nothing
    // further is forgotten.
    forgetLostLine(*book, Black, setUp, currentGame, final.ply);
    EXPECT_FALSE(holds(*book, play({"e5", "Nf3"}, 0, setUp)));
    EXPECT_TRUE(holds(*book, play({"e5", "Nc3"}, 0, setUp)));
    EXPECT_TRUE(holds(*book, play({"e5"}, 0, setUp)));
}

TEST_F(Book, DefaultBookHasMovesForBothSides) {
    const std::string name = std::string(QUILLON_BINARY_DIR) + "/TestBook.qcb";
    FILE* file = std::fopen(name.c_str(), "rb");
    // The book is a build product that may be absent, in which case the test is skipped rather
    // than failed.
    if (!file) GTEST_SKIP() << "no default book built";
    std::fclose(file);
    ASSERT_EQ(loadBook(*book, name.c_str()), 1);
    EXPECT_GT(book->stored, 2000);

    Move moves[MaxBookMoves];
    int weights[MaxBookMoves];
    struct Case {
        const char* name;
        std::vector<const char*> line;
        int side;
    };
    const Case cases[] = {
        {"start", {}, White}, {"1.e4", {"e4"}, Black}, {"1.d4", {"d4"}, Black},
        {"Ruy Lopez", {"e4", "e5", "Nf3", "Nc6", "Bb5"}, Black}, {"1.d4 Nf6 2.c4", {"d4", "Nf6", "c4"}, Black},
    };
    for (const Case& c : cases) {
        const Position position = play(c.line);
        const int n = bookMoves(*book, position, moves, weights);
        EXPECT_GE(n, 2) << c.name;
        int mainLines = 0;
        // Adds 1 for each move that carries the strongest weight of the side to move, 2 for White
        // and -2 for Black.
        for (int k = 0; k < n; ++k) mainLines += weights[k] == (c.side == White ? 2 : -2);
        EXPECT_GE(mainLines, 1) << c.name;
    }
}

}  // namespace
