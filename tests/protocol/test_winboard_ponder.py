"""Pondering in WinBoard mode ("hard"/"easy"), through the real program."""
import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es

THINKING = re.compile(r"^(\d+) (-?\d+) (\d+) (\d+) (.*)$")


def coordinate(token, side_to_move):
    """A thinking-line move ("e4xd5+", "o-o", "e7e8Q") in coordinate form."""
    token = token.rstrip("+")
    if token.startswith("o-o"):
        rank = "1" if side_to_move == "white" else "8"
        return ("e%sc%s" if token == "o-o-o" else "e%sg%s") % (rank, rank)
    token = token.replace("x", "")
    return token[:4] + token[4:].lower()


def start_game(engine, ponder):
    engine.send("xboard", "protover 2")
    engine.read_until(lambda t: t == "feature done=1")
    engine.send("new", "hard" if ponder else "easy", "post", "level 0 1 0", "time 3000", "otim 3000")


def engine_reply(engine, timeout=20.0):
    """Lines up to the engine's move; returns (move text, predicted reply or None)."""
    lines = engine.read_until(lambda t: t.startswith("move "), timeout)
    thinking = [THINKING.match(t) for t in lines[:-1]]
    thinking = [m for m in thinking if m]
    predicted = None
    if thinking:
        moves = thinking[-1].group(5).split()
        if len(moves) >= 2 and re.match(r"^([a-h][1-8]x?[a-h][1-8][QRN]?\+?|o-o(-o)?\+?)$", moves[1]):
            predicted = moves[1]
    return lines[-1][5:].strip(), predicted


class PonderTest(unittest.TestCase):
    def test_easy_thinks_only_on_its_own_time(self):
        with es.EngineSession() as engine:
            start_game(engine, ponder=False)
            engine.send("e2e4")
            engine_reply(engine)
            time.sleep(0.5)
            self.assertEqual(engine.ping(1, timeout=15.0), [], "nothing runs on the opponent's time")

    def test_hard_ponders_after_its_move_and_answers_a_hit(self):
        with es.EngineSession() as engine:
            start_game(engine, ponder=True)
            engine.send("e2e4")
            _, predicted = engine_reply(engine)
            self.assertIsNotNone(predicted, "the final line names the expected reply")
            lines = engine.read_until(lambda t: THINKING.match(t) is not None, timeout=20.0)
            self.assertTrue(lines, "the ponder search reports while the opponent thinks")
            engine.send("time 2900", "otim 2900", coordinate(predicted, "white"))
            move, _ = engine_reply(engine, timeout=20.0)
            self.assertTrue(move)
            engine.send("force")
            self.assertIsNotNone(engine.ping(2))

    def test_hard_ponder_miss_searches_the_real_position(self):
        with es.EngineSession() as engine:
            start_game(engine, ponder=True)
            engine.send("e2e4")
            _, predicted = engine_reply(engine)
            time.sleep(0.5)
            other = "h2h3" if predicted is None or coordinate(predicted, "white") != "h2h3" else "a2a3"
            engine.send("time 2900", "otim 2900", other)
            move, _ = engine_reply(engine, timeout=20.0)
            self.assertTrue(move)
            engine.send("force")
            self.assertIsNotNone(engine.ping(3))

    def test_ping_answers_and_the_ponder_search_goes_on(self):
        # (name, clock, whether the ping waits for the engine's move, moves
        # before the pong). A ping on the opponent's time is answered at once;
        # one during the engine's own think still hurries that move first.
        # Either way the ponder search that follows the move keeps reporting
        # after the pong.
        cases = [
            ("on the opponent's time", ["level 0 1 0", "time 3000"], True, 0),
            ("while the engine thinks", ["level 0 60 0", "time 360000"], False, 1),
        ]
        for name, clock, after_move, moves in cases:
            with self.subTest(name), es.EngineSession() as engine:
                start_game(engine, ponder=True)
                engine.send(*clock, "e2e4")
                if after_move:
                    engine_reply(engine)
                # Far enough into the search to have a reply to ponder on.
                engine.read_until(lambda t: THINKING.match(t) is not None and int(t.split()[0]) >= 5)
                lines = engine.ping(4)
                self.assertEqual(len([t for t in lines if t.startswith("move ")]), moves, (name, lines))
                engine.read_until(lambda t: THINKING.match(t) is not None)
                engine.send("force")
                self.assertFalse([t for t in engine.ping(5) if t.startswith("move ")], name)


if __name__ == "__main__":
    es.main()
