"""A book file with more positions than the book holds, through the real
program: the engine loads it in file order, keeps what fits and drops the
records beyond its capacity, instead of refusing the whole file.

The records of the positions after 1.e4 and 1.d4 come from the book builder,
so that this test needs no key arithmetic of its own.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es

BOOK = "TestBook.qcb"
POOL = 250000              # chained entries the book holds beside one slot per bucket
SKIPPED_WEIGHT = -30000    # marks an empty entry: a record with it is never stored
OLD_LIMIT = 2 * (131072 + POOL) * 10   # bytes: longer files were refused whole


def record_after(first_move):
    """The builder's 10-byte record for the position after one White move."""
    directory = tempfile.mkdtemp(prefix="quillon-book-")
    try:
        games = os.path.join(directory, "line.pgn")
        with open(games, "w") as pgn:
            pgn.write('[Event "line"]\n[Result "*"]\n\n1. %s *\n' % first_move)
        book = os.path.join(directory, "line.qcb")
        subprocess.run([os.path.join(es.build_dir(), "bookmaker"), "-o", book, games],
                       check=True, capture_output=True, timeout=60)
        with open(book, "rb") as made:
            data = made.read()
        assert len(data) == 10, "one position: %r" % data
        return data
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def fill_bucket_of(record):
    """POOL + 1 other positions in the bucket of record: its slot and the whole pool."""
    lock, high, _, low = struct.unpack("<IHhH", record)
    return b"".join(struct.pack("<IHhH", (lock ^ (k + 1)) & 0xFFFFFFFF, high, 1, low) for k in range(POOL + 1))


class BookBeyondCapacity(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(os.path.join(es.build_dir(), "bookmaker")):
            raise unittest.SkipTest("the book builder was not built")
        cls.e4 = record_after("e4")
        cls.d4 = record_after("d4")

    def opening_move(self, book_bytes):
        """The engine's first move as White and its last report, with book_bytes as its book."""
        workdir = tempfile.mkdtemp(prefix="quillon-")
        try:
            with open(os.path.join(workdir, BOOK), "wb") as book:
                book.write(book_bytes)
            with es.EngineSession(workdir=workdir) as engine:
                engine.send("xboard", "protover 2", "post", "new", "sd 3", "go")
                lines = engine.read_until(lambda t: t.startswith("move "), timeout=60.0)
                return lines[-1].split()[1], [t for t in lines[:-1] if re.match(r"^\d+ ", t)]
        finally:
            shutil.rmtree(workdir, ignore_errors=True)

    def test_records_beyond_capacity_are_dropped_and_the_rest_is_kept(self):
        pad = struct.pack("<IHhH", 0, 0, SKIPPED_WEIGHT, 0) * 600000
        # (name, records after the filled bucket, book move expected)
        cases = [
            # 1.d4 needs a pool entry and finds none; 1.e4 takes an empty slot.
            ("a position in a free slot is kept", self.d4 + self.e4, "e2-e4"),
            ("a position that needs the full pool is dropped", self.d4, None),
        ]
        for name, tail, book_move in cases:
            with self.subTest(name):
                contents = fill_bucket_of(self.d4) + tail + pad
                self.assertGreater(len(contents), OLD_LIMIT)
                move, reports = self.opening_move(contents)
                self.assertTrue(reports, "the engine reports: %s" % name)
                depths = [t.split()[0] for t in reports]
                if book_move:
                    self.assertEqual(move, book_move, name)
                    self.assertEqual(reports[-1].split()[:2], ["0", "20"], "a book move of weight 2: %r" % reports)
                else:
                    self.assertNotIn("0", depths, "no book move: %r" % reports)


if __name__ == "__main__":
    es.main()
