"""The hand-off between the command thread and the search thread, through the
real program: commands that arrive while a search runs, commits or has just
announced its move, and a front end that goes away."""
import os
import re
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es

# Out of the book, so that every search below really searches.
MIDDLEGAME = "2r2rk1/pp1nbppp/2p1pn2/q7/2PP4/2N1PN2/PP1BQPPP/R4RK1 w - - 3 12"
POSITION = "position fen " + MIDDLEGAME
# A fixed-depth search with no clock to stop it: its node count depends only
# on the position and on what the transposition table holds.
FIXED_DEPTH = "go depth 6 movetime 1000000"
INFO_NODES = re.compile(r"^info depth (\d+) .* nodes (\d+) ")


def best_move(engine, timeout=30.0):
    lines = engine.read_until(lambda t: t.startswith("bestmove"), timeout)
    return lines[-1], lines[:-1]


def fixed_depth_nodes(engine):
    """Runs the fixed-depth search on the middlegame; the nodes of its last iteration."""
    engine.send(POSITION, FIXED_DEPTH)
    _, info = best_move(engine, timeout=60.0)
    depths = [INFO_NODES.match(t) for t in info]
    depths = [m for m in depths if m and m.group(1) == "6"]
    assert depths, info
    return int(depths[-1].group(2))


def evaluation(engine):
    engine.send("evaluate")
    return engine.read_until(lambda t: t.startswith("Evaluation: "))[-1]


class TableChangesDuringASearch(unittest.TestCase):
    # (name, commands before the search, the change sent while it runs,
    #  commands that give the reference on a fresh program)
    CASES = [
        ("resize", [], "setoption name Hash value 3", ["setoption name Hash value 3"]),
        ("clear", ["run"], "setoption name Clear Hash", []),
    ]

    def test_a_change_asked_for_during_a_search_applies_once_it_is_over(self):
        for name, before, change, reference_setup in self.CASES:
            with self.subTest(name):
                with es.uci_session() as reference:
                    reference.send(*reference_setup)
                    expected = fixed_depth_nodes(reference)
                with es.uci_session() as engine:
                    if "run" in before:
                        fixed_depth_nodes(engine)   # fills the table
                    engine.send(POSITION, "go infinite")
                    time.sleep(0.3)
                    engine.send(change)
                    time.sleep(0.2)
                    engine.send("stop")
                    best_move(engine)
                    self.assertEqual(fixed_depth_nodes(engine), expected)


class GoAfterTheMove(unittest.TestCase):
    def test_a_go_right_behind_the_bestmove_line_is_never_dropped(self):
        with es.uci_session() as engine:
            engine.send("position startpos moves e2e4 e7e5 g1f3", "go depth 2")
            for round_ in range(15):
                best_move(engine, timeout=10.0)
                engine.send("go depth 2")
            best_move(engine, timeout=10.0)

    def test_a_go_while_a_search_runs_starts_nothing(self):
        with es.uci_session() as engine:
            engine.send(POSITION, "go depth 30 movetime 1000000", "go depth 1")
            # A depth-1 search would have answered by now.
            lines = engine.read_until(lambda t: t.startswith("info depth 5 "), timeout=20.0)
            self.assertFalse(any(t.startswith("bestmove") for t in lines), lines)
            engine.send("stop")
            best_move(engine)
            engine.send("isready")
            rest = engine.read_until(lambda t: t == "readyok")
            self.assertFalse(any(t.startswith("bestmove") for t in rest), rest)


class WinboardGameStateDuringASearch(unittest.TestCase):
    def test_result_stops_the_search_before_the_log_is_written(self):
        with es.winboard_session() as engine:
            engine.send("new", "setboard " + MIDDLEGAME, "force", "h2h3", "h7h6", "level 0 5 0", "time 30000",
                        "go", "result 0-1 {White resigns}")
            before_pong = engine.ping(3)
            self.assertFalse(any(t.startswith("move ") for t in before_pong), before_pong)
            engine.send("quit")
            engine.wait_exit()
            with open(os.path.join(engine.workdir, "WinboardGames.pgn")) as log:
                text = log.read()
        self.assertIn('[Result "0-1"]', text)
        movetext = text.split("\n\n", 1)[1].split()
        self.assertEqual(movetext[:3], ["1.", "h2-h3", "h7-h6"], text)
        self.assertNotIn("2.", movetext, text)

    def test_a_take_back_while_thinking_is_not_lost(self):
        for command, played in (("undo", ["a2a3"]), ("remove", ["a2a3", "a7a6"])):
            with self.subTest(command):
                with es.winboard_session() as engine:
                    engine.send("new", "setboard " + MIDDLEGAME)
                    reference = evaluation(engine)
                    engine.send("force", *played, "level 0 5 0", "time 30000", "go", command)
                    before_pong = engine.ping(4)
                    self.assertFalse(any(t.startswith("move ") for t in before_pong), before_pong)
                    self.assertEqual(evaluation(engine), reference)

    def test_evaluate_right_behind_the_move_sees_the_move(self):
        for first in ("g2g3", "b2b3", "a2a3"):
            with self.subTest(first):
                with es.winboard_session() as engine:
                    engine.send("new", "sd 3", first)
                    engine.read_until(lambda t: t.startswith("move "))
                    at_once = evaluation(engine)
                    engine.ping(5)
                    self.assertEqual(evaluation(engine), at_once)


class FrontEndGone(unittest.TestCase):
    def test_the_engine_ends_when_its_output_cannot_be_written(self):
        # A front end that ignores the broken-pipe signal hands that choice to
        # the engine too; either way the engine must end, with status 0.
        for name, ignore in (("default signal", False), ("signal ignored", True)):
            with self.subTest(name):
                setup = (lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignore else None
                proc = subprocess.Popen([os.path.abspath(es.engine_path())], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        preexec_fn=setup, cwd=es.build_dir())
                try:
                    proc.stdin.write(b"uci\nposition startpos moves e2e4\ngo infinite\n")
                    proc.stdin.flush()
                    proc.stdout.readline()
                    proc.stdout.close()
                    # The analysis prints a line every iteration; the first
                    # one that cannot be written ends the program.
                    self.assertEqual(proc.wait(timeout=es.scaled(30)), 0)
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.wait()
                    proc.stdin.close()


if __name__ == "__main__":
    es.main()
