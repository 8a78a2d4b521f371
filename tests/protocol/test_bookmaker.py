"""The book builder as a user runs it: PGN in, book file and report out.

Weights are checked through the builder's listing (--dump), which prints every
stored position with its weight and the first line that reached it.
"""
import glob
import os
import random
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es

# The build makes the default book from every PGN file in data/.
OPENINGS = sorted(glob.glob(os.path.join(os.path.dirname(__file__), "..", "..", "data", "*.pgn")))


class BookmakerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tool = os.path.abspath(os.path.join(es.build_dir(), "bookmaker"))
        if not os.path.exists(cls.tool):
            raise unittest.SkipTest("bookmaker was not built")

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="quillon-bookmaker-")
        self.addCleanup(self.dir.cleanup)

    def pgn(self, text, name="games.pgn"):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as out:
            out.write(text if isinstance(text, bytes) else text.encode())
        return path

    def run_tool(self, *args):
        return subprocess.run([self.tool, *args], capture_output=True, timeout=120, cwd=self.dir.name)

    def weights(self, text, *options):
        """{line as written: weight} from the listing of a PGN text."""
        result = self.run_tool("--dump", *options, self.pgn(text))
        self.assertIn(result.returncode, (0, 1), result.stderr)
        listing = {}
        for line in result.stdout.decode().splitlines():
            weight, _, _, rest = line.split(" ", 3)
            listing[rest.split(" ; ", 1)[1]] = int(weight)
        return listing

    def test_default_lines_are_all_read(self):
        book = os.path.join(self.dir.name, "TestBook.qcb")
        result = self.run_tool("--max-ply", "28", "-o", book, *OPENINGS)
        report = result.stdout.decode()
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stderr, b"")
        found = re.search(r"(\d+) positions from (\d+) lines in (\d+) games \(0 skipped\), deepest ply 28", report)
        self.assertIsNotNone(found, report)
        positions, lines = int(found.group(1)), int(found.group(2))
        self.assertGreater(lines, 2000)
        self.assertGreater(positions, 20000)
        self.assertEqual(os.path.getsize(book), 10 * positions)

    def test_faulty_games_are_reported_and_skipped(self):
        text = (
            '[Event "good"]\n\n1. e4 e5 2. Nf3 *\n\n'                          # game 1
            '[Event "illegal"]\n\n1. e4 e5\n2. Ke3 *\n\n'                      # game 2, line 8
            '1. Nf3 d5 2. d4 Nf6 3. e3 e6 4. Nd2 *\n\n'                      # game 3, line 10: which knight?
            '1. d4 (1. c4 e5 *\n\n'                                           # game 4, line 12: open variation
            '1. d4 { never closed\n'                                          # game 5, line 14
        )
        path = self.pgn(text)
        result = self.run_tool(path)
        self.assertEqual(result.returncode, 1)
        errors = result.stderr.decode().splitlines()
        self.assertEqual(errors, [
            "%s:8: game 2: illegal move 'Ke3' (game skipped)" % path,
            "%s:10: game 3: ambiguous move 'Nd2' (game skipped)" % path,
            "%s:12: game 4: result inside a variation (game skipped)" % path,
            "%s:14: game 5: comment not closed (game skipped)" % path,
        ])
        self.assertIn(b"3 positions from 1 lines in 1 games (4 skipped)", result.stdout)
        self.assertEqual(self.run_tool("--allow-errors", path).returncode, 0)

    def test_pgn_notation_is_read(self):
        text = (
            '[Event "notation"]\n[FEN "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"]\n'
            '% an escaped line 1. a4\n'
            '1.e4 {a comment ( with ) brackets} e5 ; to the end of the line 1. h4\n'
            '2. Nf3! $1 Nc6 (2... d6 3. d4 (3. Bc4 Be7) exd4) 3. Bb5 a6 4. Bxc6+ dxc6 5. O-O f6 1/2-1/2\n'
        )
        listing = self.weights(text)
        self.assertEqual(set(listing), {
            "1. e4", "1. e4 e5", "1. e4 e5 2. Nf3", "1. e4 e5 2. Nf3 Nc6", "1. e4 e5 2. Nf3 d6",
            "1. e4 e5 2. Nf3 d6 3. d4", "1. e4 e5 2. Nf3 d6 3. Bc4", "1. e4 e5 2. Nf3 d6 3. Bc4 Be7",
            "1. e4 e5 2. Nf3 d6 3. d4 exd4", "1. e4 e5 2. Nf3 Nc6 3. Bb5", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6",
            "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 dxc6",
            "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 dxc6 5. O-O", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 dxc6 5. O-O f6",
        })

    def test_weights_follow_frequency_results_and_marks(self):
        text = (
            "1. e4 e5 2. Nf3 *\n" * 3 +
            "1. e4 c5 2. Nf3 *\n"            # 1 of 3 games after 1.e4 e5's 3: a side line
            "1. e4 e6 1-0\n1. e4 e6 1-0\n"    # as often as e5 relative to the most played, but lost
            "1. d4 d5 *\n1. d4 d5 *\n1. d4 d5 *\n"
            "1. c4?! e5 *\n1. c4 e5 *\n"     # marked in half its games: avoided
            "1. Nf3 d5 0-1\n1. Nf3 d5 1/2-1/2\n"   # half a point of two for White: 25% scores badly
        )
        cases = [
            ("1. e4", 2, "most played first move"),
            ("1. d4", 2, "three games of seven: within half of the most played"),
            ("1. c4", 0, "marked dubious in half its games"),
            ("1. Nf3", 0, "scored 25% for White"),
            ("1. e4 e5", -2, "Black's main line"),
            ("1. e4 c5", -1, "Black's side line"),
            ("1. e4 e6", 0, "lost both games: Black avoids it"),
            ("1. e4 c5 2. Nf3", 2, "only move"),
            ("1. e4 e5 2. Nf3", 2, "only move"),
            ("1. Nf3 d5", -2, "Black scored 75%"),
        ]
        listing = self.weights(text)
        for line, weight, why in cases:
            self.assertEqual(listing.get(line), weight, "%s: %s" % (line, why))

        # Options: a stricter main-line share, a minimum of games, a ply limit.
        self.assertEqual(self.weights(text, "--main-share", "80")["1. d4"], 1)
        limited = self.weights(text, "--min-games", "2", "--max-ply", "1")
        self.assertEqual(set(limited), {"1. e4", "1. d4", "1. c4", "1. Nf3"})

    def test_thin_side_lines_are_left_out_but_their_answers_stay(self):
        text = (
            "1. e4 e5 2. Nf3 Nc6 *\n" * 5 +
            "1. e4 c5 2. Nf3 d6 *\n" +        # one game of eight: a thin side line
            "1. e4 e6 2. d4 d5 *\n" * 2 +     # two: a side line, not thin for --min-side-games 2
            "1. d4 Nf6 2. c4 e6 *\n" * 3 +
            "1. d4 Nf6 2. Nf3 e6 *\n" +       # thin after 1.d4 Nf6, but the same position
            "1. Nf3 Nf6 2. d4 d5 *\n" * 4     # is the main line after 1.Nf3 Nf6: kept
        )
        listing = self.weights(text, "--min-side-games", "2")
        self.assertNotIn("1. e4 c5", listing)
        self.assertEqual(listing.get("1. e4 c5 2. Nf3"), 2, "White's answer to the side line stays")
        self.assertEqual(listing.get("1. e4 c5 2. Nf3 d6"), -2)
        self.assertEqual(listing.get("1. e4 e6"), -1)
        self.assertEqual(listing.get("1. d4 Nf6 2. Nf3"), 2)
        self.assertEqual(self.weights(text).get("1. e4 c5"), -1, "kept by default")

    def test_lines_from_a_set_up_position_store_only_the_moves_of_the_side_to_move_there(self):
        # Black's answers to 1. f3: after 1. f3 e5 2. e4 the position is the one
        # after 1. e4 e5 2. f3, so storing White's 2. e4 would offer 2. f3 to
        # the engine as White in the main line.
        after_f3 = "rnbqkbnr/pppppppp/8/8/8/5P2/PPPPP1PP/RNBQKBNR b KQkq - 0 1"
        text = (
            "1. e4 e5 2. Nf3 Nc6 *\n\n"
            '[FEN "%s"]\n\n1... e5 2. e4 Nc6 3. Nc3 Bc5 *\n\n' % after_f3 +
            # The start position written as a [FEN]: both sides' moves count.
            '[FEN "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"]\n\n1. d4 d5 *\n'
        )
        result = self.run_tool("--dump", self.pgn(text))
        self.assertEqual(result.returncode, 0, result.stderr)
        stored, leaves = {}, set()
        for line in result.stdout.decode().splitlines():
            weight, _, kind, rest = line.split(" ", 3)
            fen, _, path = rest.partition(" ; ")
            stored[" ".join(fen.split()[:2])] = (int(weight), path)
            if kind == "leaf":
                leaves.add(path)
        by_path = {path: weight for weight, path in stored.values()}
        e4_e5_f3 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5P2/PPPP2PP/RNBQKBNR b"
        self.assertNotIn(e4_e5_f3, stored, "White's move of Black's answer line is offered to White")
        for path, weight in [("1... e5", -2), ("1... e5 2. e4 Nc6", -2), ("1... e5 2. e4 Nc6 3. Nc3 Bc5", -2),
                             ("1. e4 e5 2. Nf3", 2), ("1. d4", 2), ("1. d4 d5", -2)]:
            self.assertEqual(by_path.get(path), weight, path)
        self.assertNotIn("1... e5 2. e4 Nc6 3. Nc3", by_path)
        # The line goes on past the replies it answers: only its last position is a leaf.
        self.assertEqual(leaves & {"1... e5", "1... e5 2. e4 Nc6", "1... e5 2. e4 Nc6 3. Nc3 Bc5"},
                         {"1... e5 2. e4 Nc6 3. Nc3 Bc5"})

        # Where White's own lines reach that position it stays White's choice.
        chosen = self.weights(text + "\n1. e4 e5 2. f3 Nc6 *\n")
        self.assertEqual(chosen.get("1. e4 e5 2. f3"), 2)

    def test_bad_arguments(self):
        path = self.pgn("1. e4 *\n")
        for args in (("--max-ply", "0", path), ("--max-ply", "x", path), ("--min-games",), ("--frobnicate", path),
                     (), (os.path.join(self.dir.name, "missing.pgn"),), ("-o", self.dir.name, path)):
            result = self.run_tool(*args)
            self.assertEqual(result.returncode, 2, args)
            self.assertTrue(result.stderr.startswith(b"bookmaker: "), (args, result.stderr))

    def test_hostile_input_does_not_crash(self):
        rng = random.Random(7)
        alphabet = b"abcdefgh12345678NBRQKOx-+#=!?()[]{};$%.*/ \n\"0"
        texts = [
            bytes(rng.randrange(256) for _ in range(20000)),
            bytes(rng.choice(alphabet) for _ in range(50000)),
            b"1. e4 " + b"(" * 5000 + b"1. d4 " + b")" * 5000 + b" *",
            b"1. e4 e5 " + b"2. Nf3 Nf6 3. Ng1 Ng8 4. Nf3 Nf6 5. Ng1 Ng8 " * 200 + b"*",
            b"[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n1. e4 *\n[FEN \"garbage\"\n1. e4 *",
            b"[" * 1000 + b"]" * 1000 + b"}" * 100 + b"$" * 100,
        ]
        for text in texts:
            result = self.run_tool("--dump", self.pgn(text))
            self.assertIn(result.returncode, (0, 1), result.stderr[-500:])


if __name__ == "__main__":
    es.main()
