"""Start-up and the quit path of the real program."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es


class StartupTest(unittest.TestCase):
    def test_quit_exits_zero_silently(self):
        for args in ((), ("-H64",), ("-H2",), ("-H",), ("-H32", "-H128")):
            with es.EngineSession(args=args) as engine:
                engine.send("quit")
                self.assertEqual(engine.wait_exit(), 0)
                self.assertIsNone(engine.read_line(), "nothing is printed")

    def test_end_of_input_exits_zero_silently(self):
        with es.EngineSession() as engine:
            engine.close_input()
            self.assertEqual(engine.wait_exit(), 0)
            self.assertIsNone(engine.read_line())

    def test_hostile_lines_do_not_crash(self):
        with es.EngineSession() as engine:
            engine.send(b"\x00\xff\xfe junk \x01\n", b"\n", b"x" * 20000 + b"\n", b"ucinew\n")
            engine.close_input()
            self.assertEqual(engine.wait_exit(), 0)


if __name__ == "__main__":
    es.main()
