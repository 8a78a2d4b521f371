"""The opening book through the real program, with the default book in its
working directory: book moves come at once with a depth-0 report whose score
is ten times the book weight, in both protocols, and a game lost after leaving
the book makes the engine leave that line for the rest of the process.

The weights are read from the builder's listing of our opening lines, the
source of the book the build puts beside the programs.
"""
import glob
import os
import random
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es

BOOK = "TestBook.qcb"
# The build makes the default book from every PGN file in data/.
OPENINGS = sorted(glob.glob(os.path.join(os.path.dirname(__file__), "..", "..", "data", "*.pgn")))


def first_moves_of_book():
    """{(side to move, coordinates): weight} for the first move of each colour.

    From the start position and after 1.e4: a pawn move "e4" is e2e4 (e7e5 for
    Black), a knight move "Nf3" comes from b1/g1 (b8/g8). Lines that start
    from a set-up position list their moves from there, so a position counts
    only when its board shows it was reached from the start position.
    """
    tool = os.path.join(es.build_dir(), "bookmaker")
    listing = subprocess.run([tool, "--dump", *OPENINGS], capture_output=True, text=True, timeout=120,
                             check=True).stdout
    weights = {}
    for line in listing.splitlines():
        weight, depth, _, fen_and_path = line.split(" ", 3)
        fen, path = fen_and_path.split(" ; ", 1)
        path, ranks = path.split(), fen.split()[0].split("/")
        san = None
        if depth == "1" and path[0] == "1." and ranks[:2] == ["rnbqkbnr", "pppppppp"]:
            san, side, pawn_rank = path[1], "w", "2"
        elif depth == "2" and path[:2] == ["1.", "e4"] and ranks[4:] == ["4P3", "8", "PPPP1PPP", "RNBQKBNR"]:
            san, side, pawn_rank = path[2], "b", "7"
        if san is None:
            continue
        if san[0] == "N":
            to = san[1:]
            origin = {"w": {"f3": "g1", "h3": "g1", "c3": "b1", "a3": "b1"},
                      "b": {"f6": "g8", "h6": "g8", "c6": "b8", "a6": "b8"}}[side][to]
        else:
            to = san
            step = int(to[1]) - int(pawn_rank)
            origin = to[0] + pawn_rank if abs(step) <= 2 else None
        weights[(side, origin + to)] = int(weight)
    return weights


def have_book():
    return os.path.exists(os.path.join(es.build_dir(), BOOK)) and \
        os.path.exists(os.path.join(es.build_dir(), "bookmaker"))


def coordinates(move_text):
    """"d2-d4" or "Ng1-f3" as "d2d4" / "g1f3"."""
    return re.sub(r"[^a-h1-8]", "", move_text.lstrip("NBRQK"))[:4]


class BookTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not have_book():
            raise unittest.SkipTest("the default book or the builder was not built")
        cls.weights = first_moves_of_book()
        assert cls.weights, "the listing has first moves"

    def winboard(self):
        engine = es.EngineSession(data_files=(BOOK,))
        engine.send("xboard", "protover 2", "post", "sd 2")
        engine.ping(1)
        return engine

    def engine_opening_move(self, engine):
        """"new" + "go": the move the engine plays and the report before it."""
        engine.send("new", "post", "sd 2", "go")
        lines = engine.read_until(lambda t: t.startswith("move "), timeout=15.0)
        return coordinates(lines[-1].split()[1]), lines[:-1]

    def test_winboard_go_plays_a_book_move_with_its_weight(self):
        with self.winboard() as engine:
            for _ in range(3):
                move, reports = self.engine_opening_move(engine)
                self.assertIn(("w", move), self.weights, "a book move")
                final = reports[-1].split()
                self.assertEqual(final[0], "0", "depth 0: %r" % reports)
                self.assertEqual(int(final[1]), 10 * self.weights[("w", move)], "score is 10 x weight")
                self.assertEqual(final[3], "0", "no nodes searched")
                self.assertEqual(final[4], move)

    def test_uci_go_plays_a_book_move_for_either_side(self):
        with es.EngineSession(data_files=(BOOK,)) as engine:
            engine.send("uci")
            engine.read_until(lambda t: t == "uciok")
            for setup, side in (("position startpos", "w"), ("position startpos moves e2e4", "b")):
                engine.send("isready")
                engine.read_until(lambda t: t == "readyok")
                engine.send(setup, "go wtime 60000 btime 60000")
                lines = engine.read_until(lambda t: t.startswith("bestmove"), timeout=15.0)
                move = lines[-1].split()[1]
                self.assertIn((side, move), self.weights, "a book move: %r" % lines)
                info = [t for t in lines if t.startswith("info depth")][-1].split()
                self.assertEqual(info[2], "0")
                # UCI scores are from the side to move: 10 x |weight| for the book's own choice.
                self.assertEqual(int(info[info.index("cp") + 1]), 10 * abs(self.weights[(side, move)]))

    def test_lost_game_removes_the_engines_last_book_choice(self):
        with self.winboard() as engine:
            first, _ = self.engine_opening_move(engine)
            # Leave the book at once (no line answers with ...h5), let the
            # engine search one move, then lose as White.
            engine.send("h7h5")
            engine.read_until(lambda t: t.startswith("move "), timeout=30.0)
            engine.send("result 0-1 {Black wins}")
            engine.ping(2)
            for _ in range(16):
                move, _ = self.engine_opening_move(engine)
                self.assertNotEqual(move, first, "the lost first move is no longer chosen")
                self.assertIn(("w", move), self.weights)

    def test_broken_book_files_are_harmless(self):
        """Garbage, a cut-off record and an empty file: the engine still plays legal moves."""
        legal = {f + "2" + f + r for f in "abcdefgh" for r in "34"} | {"b1a3", "b1c3", "g1f3", "g1h3"}
        rng = random.Random(11)
        contents = [bytes(rng.randrange(256) for _ in range(10 * 25000 + 7)), b"\x01" * 9, b""]
        for content in contents:
            with es.EngineSession() as engine:
                with open(os.path.join(engine.workdir, BOOK), "wb") as book:
                    book.write(content)
                engine.send("xboard", "protover 2", "new", "sd 3", "go")
                lines = engine.read_until(lambda t: t.startswith("move "), timeout=60.0)
                self.assertIn(coordinates(lines[-1].split()[1]), legal)
                engine.send("quit")
                self.assertEqual(engine.wait_exit(), 0)

    def test_without_a_book_file_the_engine_searches(self):
        with es.EngineSession() as engine:
            engine.send("xboard", "protover 2", "post", "new", "sd 5", "go")
            lines = engine.read_until(lambda t: t.startswith("move "), timeout=60.0)
            depths = [t.split()[0] for t in lines[:-1] if re.match(r"^\d+ ", t)]
            self.assertTrue(depths, "the search reports: %r" % lines)
            self.assertNotIn("0", depths, "no depth-0 book report: %r" % lines)


if __name__ == "__main__":
    es.main()
