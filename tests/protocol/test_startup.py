"""Start-up and the quit path of the real program."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es

LONE_PAWN = "4k3/8/8/8/8/8/4P3/4K3 w - -"
LONE_PAWN_BY_HEURISTICS = 309   # its score when no KPK file speaks for it


def one_bucket_book(path, records):
    """A book whose records all fall into one bucket of the engine's table."""
    with open(path, "wb") as out:
        out.write(b"".join(struct.pack("<IHhH", lock, (k % 4) << 1, 2, 5)
                           for k, lock in enumerate(range(records))))


def hostile_file(workdir, kind, name):
    path = os.path.join(workdir, name)
    if kind == "fifo":
        os.mkfifo(path)
    elif kind == "directory":
        os.mkdir(path)
    elif kind == "sparse":
        with open(path, "wb") as out:
            out.truncate(3 << 30)
    elif kind == "one-bucket book":
        one_bucket_book(path, 300000)


class StartupTest(unittest.TestCase):
    def test_quit_exits_zero_silently(self):
        # --help and --version act only as the one argument.
        for args in ((), ("-H64",), ("-H2",), ("-H",), ("-H32", "-H128"), ("--help", "-H64"), ("--versions",)):
            with es.EngineSession(args=args) as engine:
                engine.send("quit")
                self.assertEqual(engine.wait_exit(), 0)
                self.assertIsNone(engine.read_line(), "nothing is printed")

    def test_end_of_input_exits_zero_silently(self):
        with es.EngineSession() as engine:
            engine.close_input()
            self.assertEqual(engine.wait_exit(), 0)
            self.assertIsNone(engine.read_line())

    def test_help_and_version_print_and_exit(self):
        program = os.path.basename(es.engine_path())
        for word, expected in (("--version", ["Quillon 2.96 RV"]),
                               ("--help", ["Quillon 2.96 RV, a chess engine for WinBoard/XBoard and UCI GUIs.",
                                           "usage: %s [-H<megabytes>]" % program])):
            with self.subTest(word):
                result = subprocess.run([os.path.abspath(es.engine_path()), word], stdin=subprocess.DEVNULL,
                                        capture_output=True, text=True, timeout=es.scaled(30))
                self.assertEqual(result.returncode, 0)
                lines = result.stdout.splitlines()
                self.assertEqual([line[:len(want)] for line, want in zip(lines, expected)], expected, lines)
                if word == "--help":
                    self.assertTrue(any("%s perft DEPTH [FEN]" % program in line for line in lines), lines)

    def test_hostile_lines_do_not_crash(self):
        with es.EngineSession() as engine:
            engine.send(b"\x00\xff\xfe junk \x01\n", b"\n", b"x" * 20000 + b"\n", b"ucinew\n")
            engine.close_input()
            self.assertEqual(engine.wait_exit(), 0)


    def test_odd_data_files_only_disable_their_knowledge(self):
        # Each of these used to stall start-up: a FIFO waits for a writer, a
        # sparse file was read whole, a directory asked for an absurd buffer,
        # and a book of one bucket took a chain walk per record. The engine
        # must answer at once and score the lone pawn without a KPK file.
        cases = [("fifo", "KPK.qbb"), ("fifo", "TestBook.qcb"), ("directory", "KPKP.qbb"),
                 ("directory", "TestBook.qcb"), ("sparse", "KPKR.qbb"), ("sparse", "KPK.qbb"),
                 ("one-bucket book", "TestBook.qcb")]
        for kind, name in cases:
            with self.subTest(kind=kind, name=name), tempfile.TemporaryDirectory(prefix="quillon-") as workdir:
                hostile_file(workdir, kind, name)
                with es.EngineSession(workdir=workdir) as engine:
                    engine.send("xboard", "protover 2", "setboard " + LONE_PAWN, "evaluate")
                    lines = engine.ping(1, timeout=60)
                    self.assertIn("Evaluation: %d" % LONE_PAWN_BY_HEURISTICS, lines)
                    engine.send("quit")
                    self.assertEqual(engine.wait_exit(), 0)


if __name__ == "__main__":
    es.main()
