// Loading book files: the whole file at once gives the same book as entering
// its records one by one, whatever the records' buckets, duplicates and
// weights, with the pool running full, in files longer than the book holds
// and on top of a book already changed by removals; reading stops once the
// book is full; files that are no regular file are not read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined(__unix__)
#include <sys/stat.h>
#endif

#include "search/book.h"
#include "../temporary_file.h"

namespace {

struct Record {
    uint32_t indexKey, lockKey;
    int16_t weight;
};

std::string writeBook(const std::string& name, const std::vector<Record>& records) {
    std::vector<uint8_t> bytes(records.size() * BookRecordSize);
    for (size_t k = 0; k < records.size(); ++k)
        encodeBookRecord(bytes.data() + k * BookRecordSize, records[k].indexKey, records[k].lockKey, records[k].weight);
    return writeTemporary(name, bytes);
}

std::unique_ptr<OpeningBook> emptyBook() {
    auto book = std::make_unique<OpeningBook>();
    clearBook(*book);
    return book;
}

// Positions whose index keys fall into `buckets` buckets; lock keys tell apart
// positions that share a bucket and check.
uint32_t keyIn(int bucket, int check) { return static_cast<uint32_t>(check) << 17 | static_cast<uint32_t>(bucket); }

void expectSameBook(const OpeningBook& loaded, const OpeningBook& expected, const char* what) {
    EXPECT_EQ(loaded.stored, expected.stored) << what;
    EXPECT_EQ(loaded.poolUsed, expected.poolUsed) << what;
    EXPECT_EQ(std::memcmp(loaded.table, expected.table, sizeof loaded.table), 0) << what << ": table slots";
    EXPECT_EQ(std::memcmp(loaded.pool, expected.pool, sizeof loaded.pool), 0) << what << ": pool";
}

TEST(BookLoading, LoadsAsIfEachRecordWereEnteredInFileOrder) {
    std::mt19937 random(13);
    const int16_t weights[] = {-2, -1, 0, 1, 2, 100, 101, 101, 150, EmptyBookWeight};
    auto records = [&](int count, int buckets, int positionsPerBucket) {
        std::vector<Record> out;
        for (int k = 0; k < count; ++k) {
            const int bucket = static_cast<int>(random() % buckets) * 31;
            const int position = static_cast<int>(random() % positionsPerBucket);
            // Positions of one bucket share checks in pairs, so that locks matter.
            out.push_back({keyIn(bucket, position / 2), static_cast<uint32_t>(position % 2 + 7),
                           weights[random() % (sizeof weights / sizeof weights[0])]});
        }
        return out;
    };
    struct Case {
        const char* name;
        std::vector<Record> records;
        bool changedBefore;   // loaded on top of a book with entries and removals
    };
    const Case cases[] = {
        {"long chains, repeated positions, counting weights", records(20000, 40, 200), false},
        {"the pool runs full, later records still update", records(400000, 3000, 200), false},
        {"on top of entries, some removed", records(5000, 20, 100), true},
        // Longer than two records per entry the book holds, read to its end.
        {"a file beyond the book's capacity", records(900000, 3000, 400), false},
    };
    for (const Case& c : cases) {
        auto expected = emptyBook();
        auto loaded = emptyBook();
        if (c.changedBefore)
            for (OpeningBook* book : {expected.get(), loaded.get()}) {
                for (int k = 0; k < 300; ++k) addBookRecord(*book, keyIn(k % 20 * 31, k), 7, 1);
                for (int k = 0; k < 300; k += 7) removeBookEntry(*book, keyIn(k % 20 * 31, k), 7);
            }
        for (const Record& r : c.records) addBookRecord(*expected, r.indexKey, r.lockKey, r.weight);
        const std::string path = writeBook("load.qcb", c.records);
        ASSERT_EQ(loadBook(*loaded, path.c_str()), 1) << c.name;
        std::remove(path.c_str());
        expectSameBook(*loaded, *expected, c.name);
    }
}

TEST(BookLoading, RecordsThatAllShareOneBucket) {
    // Entering these one by one walks an ever longer chain for each record.
    std::vector<Record> records;
    for (uint32_t k = 0; k < 300000; ++k) records.push_back({keyIn(5, static_cast<int>(k % 4)), k, 2});
    const std::string path = writeBook("onebucket.qcb", records);
    auto book = emptyBook();
    ASSERT_EQ(loadBook(*book, path.c_str()), 1);
    std::remove(path.c_str());
    EXPECT_EQ(book->stored, 1 + BookPoolSize);
    EXPECT_EQ(book->poolUsed, BookPoolSize);
    EXPECT_NE(findBookEntry(*book, keyIn(5, 0), 0), nullptr);
    EXPECT_NE(findBookEntry(*book, keyIn(5, BookPoolSize % 4), BookPoolSize), nullptr);
    EXPECT_EQ(findBookEntry(*book, keyIn(5, (BookPoolSize + 1) % 4), BookPoolSize + 1), nullptr);
}

// Once every table slot and pool slot is taken, later records could only
// change weights: the rest of the file is not read, and a file that never
// fills the book is read no further than MaxBookRecordsRead records.
TEST(BookLoading, ReadingStopsOnceTheBookIsFull) {
    constexpr int32_t Capacity = BookTableSize + BookPoolSize;
    const Record update = {keyIn(0, 0), 1, 7};
    const Record skipped = {keyIn(3, 3), 3, EmptyBookWeight};   // a record that is never stored
    struct Case {
        const char* name;
        bool fill;            // the first Capacity records take every slot
        int64_t updateAt;     // where the record changing the first position's weight stands
        bool applied;
    } cases[] = {
        {"full book: a record two pieces later is not read", true, 2 * int64_t{Capacity} + 5, false},
        {"never full: read on", false, 2 * int64_t{Capacity} + 5, true},
        {"never full: read to the limit", false, MaxBookRecordsRead + 5, false},
    };
    for (const Case& c : cases) {
        std::vector<Record> records;
        records.reserve(static_cast<size_t>(c.updateAt + 1));
        for (int32_t k = 0; k < Capacity; ++k) {
            if (c.fill) records.push_back({keyIn(k % BookTableSize, k / BookTableSize), 1, 1});
            else records.push_back({keyIn(0, 0), 1, 1});
        }
        while (static_cast<int64_t>(records.size()) < c.updateAt) records.push_back(skipped);
        records.push_back(update);
        const std::string path = writeBook("full.qcb", records);
        records = {};
        auto book = emptyBook();
        ASSERT_EQ(loadBook(*book, path.c_str()), 1) << c.name;
        std::remove(path.c_str());
        EXPECT_EQ(book->stored, c.fill ? Capacity : 1) << c.name;
        const BookEntry* first = findBookEntry(*book, update.indexKey, update.lockKey);
        ASSERT_NE(first, nullptr) << c.name;
        EXPECT_EQ(first->weight, c.applied ? update.weight : 1) << c.name;
    }
}

TEST(BookLoading, OnlyRegularFilesAreRead) {
    const std::string directory = temporaryPath("directory.qcb");
    std::filesystem::create_directory(directory);
    auto book = emptyBook();
    EXPECT_EQ(loadBook(*book, directory.c_str()), 0);
    std::filesystem::remove(directory);


#if defined(__unix__)
    // Opening a FIFO would wait for a writer for ever.
    const std::string fifo = temporaryPath("fifo.qcb");
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(loadBook(*book, fifo.c_str()), 0);
    std::remove(fifo.c_str());
#endif
}

}  // namespace
