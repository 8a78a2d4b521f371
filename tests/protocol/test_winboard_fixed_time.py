"""WinBoard "st N" (N seconds per move), through the real program.

The move must come after most of the N seconds and never after them, measured
as a front end measures it: from the line that starts the search to the
engine's "move" line. The clock is large so that a budget taken from it
instead would be far too long, and a small one where a fixed time taken by
mistake would be far too long.
"""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es
from test_winboard_ponder import coordinate, engine_reply

# A middlegame with many captures and no quick mate: the search never ends
# early on its own.
MIDDLEGAME = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
LARGE_CLOCK = ("time 100000", "otim 100000")
LATE_MARGIN = 0.25


def timed_reply(engine, start_line, timeout):
    """Sends start_line; returns (seconds until the engine's move, its lines)."""
    started = time.monotonic()
    engine.send(start_line)
    lines = engine.read_until(lambda t: t.startswith("move "), timeout)
    return time.monotonic() - started, lines


class FixedTimePerMoveTest(unittest.TestCase):
    def assertWithinFixedTime(self, seconds, n, what):
        self.assertGreaterEqual(seconds, n / 2, "%s: a move after %.3f s of st %g" % (what, seconds, n))
        self.assertLessEqual(seconds, n + LATE_MARGIN, "%s: a move after %.3f s of st %g" % (what, seconds, n))

    def test_moves_after_most_of_n_seconds_and_within_n(self):
        # (N, how the search starts): "go" with the engine to move, or the
        # opponent's move with the engine playing Black after "new".
        for n, start in ((1, "go"), (1, "e2a6"), (3, "go")):
            with self.subTest(n=n, start=start), es.winboard_session() as engine:
                engine.send("new")
                if start == "go":
                    engine.send("force")
                engine.send("setboard " + MIDDLEGAME, "st %d" % n, *LARGE_CLOCK)
                engine.ping(1)
                seconds, _ = timed_reply(engine, start, n + 10)
                self.assertWithinFixedTime(seconds, n, start)

    def test_refused_values_and_new_keep_the_time_per_move(self):
        with es.winboard_session() as engine:
            engine.send("st 1", "st 0", "st -2", "st nan", "st x", "new", "force",
                        "setboard " + MIDDLEGAME, *LARGE_CLOCK)
            engine.ping(1)
            seconds, _ = timed_reply(engine, "go", 15)
            self.assertWithinFixedTime(seconds, 1, "st 1, refused values, then new")

    def test_other_words_and_a_later_level_leave_the_level_budget(self):
        # With three seconds on a sudden-death clock the level budget is a
        # fraction of a second; 30 s per move would be taken by mistake.
        cases = (
            ("post 30",),
            ("stop 30",),
            ("test 30",),
            ("time 3000 st 30",),
            ("st 30", "level 0 1 0"),
        )
        for lines in cases:
            with self.subTest(lines=lines), es.winboard_session() as engine:
                engine.send("new", "force", "setboard " + MIDDLEGAME, "level 0 1 0", *lines,
                            "time 300", "otim 300")
                engine.ping(1)
                seconds, _ = timed_reply(engine, "go", 6)
                self.assertLess(seconds, 5, "the level budget, not 30 s per move")

    def test_a_ponder_hit_gets_the_time_per_move_from_the_opponents_move(self):
        with es.winboard_session() as engine:
            engine.send("new", "hard", "post", "force", "setboard " + MIDDLEGAME, "st 1", *LARGE_CLOCK)
            engine.ping(1)
            engine.send("go")
            _, predicted = engine_reply(engine)
            self.assertIsNotNone(predicted, "the final thinking line names the expected reply")
            # Pondered for longer than the time per move: the move's own
            # time still starts with the opponent's move.
            time.sleep(2.0)
            engine.send(*LARGE_CLOCK)
            seconds, _ = timed_reply(engine, coordinate(predicted, "black"), 15)
            self.assertWithinFixedTime(seconds, 1, "after a ponder hit")

    def test_analysis_is_not_limited(self):
        with es.winboard_session() as engine:
            engine.send("st 1", "force", "setboard " + MIDDLEGAME, "analyze")
            time.sleep(2.0)
            engine.send(".")
            lines = engine.read_until(lambda t: t.startswith("stat01:"), 10)
            self.assertTrue(lines[-1].startswith("stat01:"), "the analysis still runs after 2 s")
            engine.send("exit")
            self.assertIsNotNone(engine.ping(2))


if __name__ == "__main__":
    es.main()
