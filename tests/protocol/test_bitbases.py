"""The endgame bitbases as the real program reads them from its working directory."""
import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es

BITBASES = ("KPK.qbb", "KPKP.qbb", "KPKQ.qbb", "KPPKP.qbb", "KPKR.qbb", "KPPK.qbb")
DRAWN_KPK = "4k3/8/4P3/4K3/8/8/8/8 w - - 0 1"        # defending king in front of the pawn
WON_KPK = "3k4/8/3K4/3P4/8/8/8/8 w - - 0 1"          # king on the sixth before its pawn
WON_KPK_BLACK = "8/8/8/8/3p4/3k4/8/3K4 b - - 0 1"    # the same for Black


def evaluations(engine, fens):
    engine.send("xboard", "protover 2")
    scores = []
    for n, fen in enumerate(fens):
        engine.send("setboard " + fen, "evaluate")
        lines = engine.ping(n + 1)
        found = [line for line in lines if line.startswith("Evaluation: ")]
        assert len(found) == 1, lines
        scores.append(int(found[0].split()[1]))
    return scores


def copy_with(workdir, name, data):
    with open(os.path.join(workdir, name), "wb") as out:
        out.write(data)


class BitbaseTest(unittest.TestCase):
    def setUp(self):
        missing = [n for n in BITBASES if not os.path.exists(os.path.join(es.build_dir(), n))]
        if missing:
            self.skipTest("bitbases not generated: " + ", ".join(missing))

    def test_kpk_verdicts_decide_the_evaluation(self):
        with es.EngineSession(data_files=BITBASES) as engine:
            drawn, won, won_black = evaluations(engine, [DRAWN_KPK, WON_KPK, WON_KPK_BLACK])
        self.assertEqual(drawn, 0)
        self.assertGreater(won, 500)
        self.assertLess(won_black, -500)

    def test_endings_decided_by_en_passant_or_a_capture_of_the_rook(self):
        drawn = [
            "8/K1kp4/8/4P3/8/8/8/8 w - - 0 1",         # ...d5 is met by exd6 e.p.
            "8/8/8/k7/1p6/1P6/K1P5/8 b - - 0 1",        # ...Kb6 Kb2 Kc5 c4 bxc3 e.p.
            "8/8/8/6K1/1p6/1P6/2P1k3/8 b - - 0 1",      # White does not win
            "8/3r4/3K4/8/8/3P4/8/3k4 w - - 0 1",        # in check, Kxd7: not a rook win
        ]
        # Black to move may take e3 en passant: no file holds that position,
        # so it is scored as without files; without the right it is a draw.
        may_take = "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"
        with es.EngineSession(data_files=BITBASES) as engine:
            scores = evaluations(engine, drawn + [may_take, may_take.replace(" e3 ", " - ")])
        with es.EngineSession() as engine:
            without_files = evaluations(engine, [may_take])[0]
        self.assertEqual(scores[:len(drawn)], [0] * len(drawn))
        self.assertEqual(scores[len(drawn)], without_files)
        self.assertNotEqual(without_files, 0)
        self.assertEqual(scores[len(drawn) + 1], 0)

    def test_damaged_file_is_ignored_like_a_missing_one(self):
        with open(os.path.join(es.build_dir(), "KPK.qbb"), "rb") as source:
            good = source.read()
        total, count, size = struct.unpack("<iii", good[:12])
        damaged = {
            "truncated": good[:-1],
            "header only": good[:12],
            "total too large": struct.pack("<iii", total * 2, count, size) + good[12:],
            "block size not a power of two": struct.pack("<iii", total, count, size - 1) + good[12:],
            # Sound header and block table, but not the bits the generator wrote.
            "every data byte 0xFF": good[:12 + 2 * (total // size)] + b"\xff" * (len(good) - 12 - 2 * (total // size)),
        }
        others = [n for n in BITBASES if n != "KPK.qbb"]
        fens = [DRAWN_KPK, WON_KPK, WON_KPK_BLACK]
        with es.EngineSession(data_files=others) as engine:
            without = evaluations(engine, fens)
        for what, data in damaged.items():
            with self.subTest(what), tempfile.TemporaryDirectory(prefix="quillon-") as workdir:
                copy_with(workdir, "KPK.qbb", data)
                with es.EngineSession(workdir=workdir, data_files=others) as engine:
                    self.assertEqual(evaluations(engine, fens), without)
                    engine.send("quit")
                    self.assertEqual(engine.wait_exit(), 0)


if __name__ == "__main__":
    es.main()
