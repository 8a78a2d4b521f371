"""The "evaluate" command of the real program: static scores of set-up positions.

The scores are worked out by hand from the evaluation rules (the unit tests
take them apart term by term); here they must come out of both builds alike.
No bitbase files are present in the session's directory.
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es

POSITIONS = [
    ("two knights cannot mate", "4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", 1),
    ("bishop and knight drive the king to the light corner", "k7/8/1K6/8/8/8/8/3BN3 w - - 0 1", 967),
    ("rook against bishop", "4k3/8/8/3b4/8/8/8/R3K3 w - - 0 1", 12),
    ("rook against a stray knight", "4k3/8/8/8/8/8/3n4/R3K3 w - - 0 1", 44),
    ("rook pawn with the defender in the corner", "1k6/8/8/8/8/8/P7/4K3 w - - 0 1", 0),
    ("rook pawn with the defender near the corner", "2k5/8/8/8/8/8/P7/4K3 w - - 0 1", 157),
    ("pawn race won", "7k/8/P7/8/8/8/8/K7 w - - 0 1", 759),
    ("opposite bishops with one pawn", "7k/8/3b4/8/2B1P3/8/4K3/8 w - - 0 1", 11),
    ("queens with three pawns", "3qk3/p7/8/8/8/8/PP6/3QK3 w - - 0 1", 67),
    ("middlegame, rounded to a multiple of 4", "r2q2k1/5pp1/8/8/8/8/5PPP/R2Q2K1 w - - 0 1", 112),
    ("black bishop and knight, mirrored", "3bn3/8/8/8/8/1k6/8/K7 b - - 0 1", -967),
]


class EvaluateTest(unittest.TestCase):
    def evaluate_lines(self, engine, n):
        engine.send("evaluate")
        return [line for line in engine.ping(n) if line.startswith("Evaluation")]

    def test_new_game_evaluates_to_zero(self):
        with es.EngineSession() as engine:
            engine.send("xboard", "new", "force")
            self.assertEqual(self.evaluate_lines(engine, 1), ["Evaluation: 0"])

    def test_set_up_positions(self):
        with es.EngineSession() as engine:
            engine.send("xboard", "new", "force")
            for n, (name, fen, score) in enumerate(POSITIONS, start=1):
                with self.subTest(name):
                    engine.send("setboard " + fen)
                    self.assertEqual(self.evaluate_lines(engine, n), ["Evaluation: %d" % score])

    def test_cached_pawn_structure_gives_the_same_score(self):
        # The second call finds the pawn structure cached by the first.
        with es.EngineSession() as engine:
            engine.send("xboard", "new", "force", "setboard " + POSITIONS[-2][1])
            first = self.evaluate_lines(engine, 1)
            second = self.evaluate_lines(engine, 2)
            self.assertEqual(first, ["Evaluation: 112"])
            self.assertEqual(second, first)


if __name__ == "__main__":
    es.main()
