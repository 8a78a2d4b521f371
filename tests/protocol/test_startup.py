"""Start-up and the quit path of the real program."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es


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
                                        capture_output=True, text=True, timeout=30)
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


if __name__ == "__main__":
    es.main()
