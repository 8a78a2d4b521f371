"""The perft command line: leaf counts of known positions through the real program."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es

START = None
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"
ROOK_ENDING = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"
PROMOTIONS = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"
CHECKS = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"
MIDDLEGAME = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
# The most legal moves a position has (218), for each side to move.
MOST_MOVES_WHITE = "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -"
MOST_MOVES_BLACK = "Kbnn1kb1/PP1q4/q4q2/2q4q/4q3/1q4q1/3q4/r6r b - -"

# (name, FEN or None for the start position, [(depth, leaves), ...])
COUNTS = [
    ("start", START, [(1, 20), (2, 400), (3, 8902), (4, 197281), (5, 4865609)]),
    ("kiwipete", KIWIPETE, [(1, 48), (2, 2039), (3, 97862), (4, 4085603)]),
    ("rook ending", ROOK_ENDING, [(1, 14), (2, 191), (3, 2812), (4, 43238), (5, 674624)]),
    ("promotions", PROMOTIONS, [(1, 6), (2, 264), (3, 9467), (4, 422333)]),
    ("checks", CHECKS, [(1, 44), (2, 1486), (3, 62379), (4, 2103487)]),
    ("middlegame", MIDDLEGAME, [(1, 46), (2, 2079), (3, 89890), (4, 3894594)]),
    ("218 moves, White", MOST_MOVES_WHITE, [(1, 218), (2, 99), (3, 19073)]),
    ("218 moves, Black", MOST_MOVES_BLACK, [(1, 218), (2, 99)]),
]

DIVIDE_LINE = re.compile(r"^([a-h][1-8][a-h][1-8][qrbn]?): (\d+)$")


def run_perft(depth, fen=None, timeout=60.0):
    """Returns (exit status, output lines) of "perft DEPTH [FEN fields]"."""
    args = ["perft", str(depth)] + (fen.split() if fen else [])
    with es.EngineSession(args=args) as engine:
        lines = []
        while True:
            raw = engine.read_line(timeout)
            if raw is None:
                break
            lines.append(raw.decode().rstrip("\n"))
        return engine.wait_exit(), lines


class PerftTest(unittest.TestCase):
    def check_divide(self, lines, total):
        """Every line but the last is "move: count"; the counts add up to the total."""
        self.assertEqual(lines[-1], "Nodes searched: %d" % total)
        counts = {}
        for line in lines[:-1]:
            match = DIVIDE_LINE.match(line)
            self.assertIsNotNone(match, line)
            self.assertNotIn(match.group(1), counts, "each root move once")
            counts[match.group(1)] = int(match.group(2))
        self.assertEqual(sum(counts.values()), total)
        return counts

    def test_known_counts(self):
        for name, fen, table in COUNTS:
            for depth, leaves in table:
                with self.subTest(position=name, depth=depth):
                    status, lines = run_perft(depth, fen)
                    self.assertEqual(status, 0)
                    self.check_divide(lines, leaves)

    def test_divide_of_the_start_position(self):
        status, lines = run_perft(3)
        self.assertEqual(status, 0)
        counts = self.check_divide(lines, 8902)
        self.assertEqual(len(counts), 20)
        self.assertEqual(counts["e2e4"], 600)
        self.assertEqual(counts["g1f3"], 440)
        self.assertEqual(lines[0], "a2a3: 380", "root moves in generation order")

    def test_each_promotion_is_a_root_move(self):
        status, lines = run_perft(1, "8/4P3/8/8/8/8/k7/4K3 w - -")
        self.assertEqual(status, 0)
        counts = self.check_divide(lines, 9)
        self.assertEqual(lines[:4], ["e7e8q: 1", "e7e8r: 1", "e7e8b: 1", "e7e8n: 1"])
        status, lines = run_perft(2, "4k3/1P6/8/8/8/8/8/4K3 w - -")
        counts = self.check_divide(lines, sum(int(l.split()[1]) for l in lines[:-1]))
        # Queen and rook check along the rank (three flights), the bishop takes
        # none of the five, the knight covers d7.
        self.assertEqual([counts[m] for m in ("b7b8q", "b7b8r", "b7b8b", "b7b8n")], [3, 3, 5, 4])

    def test_castling_is_printed_as_king_squares(self):
        status, lines = run_perft(1, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -")
        self.assertEqual(status, 0)
        counts = self.check_divide(lines, 26)
        self.assertIn("e1g1", counts)
        self.assertIn("e1c1", counts)

    def test_bad_arguments_are_refused(self):
        for args in (["0"], ["x"], ["-3"], ["3", "8/8/8/8/8/8/8/8", "w", "-", "-"], ["2", "garbage"]):
            with self.subTest(args=args):
                with es.EngineSession(args=["perft"] + args) as engine:
                    self.assertNotEqual(engine.wait_exit(), 0)
                    self.assertIsNone(engine.read_line(), "nothing on standard output")


if __name__ == "__main__":
    es.main()
