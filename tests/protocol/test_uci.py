"""The UCI command set, through the real program."""
import os
import random
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es

# "bestmove e2e4  ponder e7e5 ", or "bestmove e2e4  " without a predicted reply.
BESTMOVE = re.compile(r"^bestmove ([a-h][1-8][a-h][1-8][qrbn]?) ( ponder [a-h][1-8][a-h][1-8][qrbn]? | )$")


def lines_until_ready(engine, timeout=10.0):
    """Everything the engine prints before answering an "isready"."""
    engine.send("isready")
    return engine.read_until(lambda t: t == "readyok", timeout)


def best_move(engine, timeout=30.0):
    lines = engine.read_until(lambda t: t.startswith("bestmove"), timeout)
    return lines[-1], lines[:-1]


class HandshakeTest(unittest.TestCase):
    def test_handshake_lines_byte_for_byte(self):
        with es.EngineSession() as engine:
            engine.send("uci")
            lines = [engine.read_line() for _ in range(5)]
            self.assertEqual(lines[0], b"id name Quillon 2.96 RV\n")
            self.assertTrue(lines[1].startswith(b"id author ") and lines[1].endswith(b"\n"))
            self.assertEqual(lines[2], b"option name Hash type spin default 24 min 2 max 196\n")
            self.assertEqual(lines[3], b"option name Clear Hash type button\n")
            self.assertEqual(lines[4], b"uciok\n")
            engine.expect_silence(0.3)

    def test_xboard_is_not_recognised_after_uci(self):
        with es.uci_session() as engine:
            engine.send("xboard", "protover 2", "isready")
            self.assertEqual(engine.read_line(), b"readyok\n")

    def test_ucinew_before_uci_keeps_winboard(self):
        with es.EngineSession() as engine:
            engine.send("ucinewgame", "xboard")
            self.assertEqual(engine.read_line(), b"feature done=0\n")


class GoTest(unittest.TestCase):
    def test_depth_limited_search_answers_with_a_legal_move(self):
        with es.uci_session() as engine:
            engine.send("position startpos", "go depth 4")
            line, info = best_move(engine)
            self.assertRegex(line, BESTMOVE)
            self.assertTrue(any(t.startswith("info depth 4 ") for t in info), info)

    def test_node_limit(self):
        with es.uci_session() as engine:
            engine.send("position startpos", "go nodes 20000")
            line, info = best_move(engine)
            self.assertRegex(line, BESTMOVE)

    def test_movetime_sets_the_budget(self):
        with es.uci_session() as engine:
            engine.send("position startpos moves e2e4 e7e5", "isready")
            engine.read_until(lambda t: t == "readyok")
            start = time.monotonic()
            engine.send("go movetime 1500")
            best_move(engine)
            elapsed = time.monotonic() - start
            self.assertGreater(elapsed, 0.7)
            self.assertLess(elapsed, es.scaled(6.0))

    def test_clock_budget_of_a_minute(self):
        # 60 s for the whole game at the start: a little over a second.
        with es.uci_session() as engine:
            engine.send("position startpos", "isready")
            engine.read_until(lambda t: t == "readyok")
            start = time.monotonic()
            engine.send("go wtime 60000 btime 60000")
            best_move(engine)
            elapsed = time.monotonic() - start
            self.assertLess(elapsed, es.scaled(6.0))

    def test_promotion_letters_are_lower_case(self):
        with es.uci_session() as engine:
            engine.send("position fen 8/4P3/8/8/8/k7/8/K7 w - - 0 1", "go depth 5")
            line, info = best_move(engine)
            self.assertTrue(line.startswith("bestmove e7e8q "), line)
            self.assertFalse(any(re.search(r"[a-h][1-8][a-h][1-8][QRBN]", t) for t in info), info)

    def test_illegal_tokens_are_skipped_and_later_ones_played(self):
        # After 1.f3 e5 2.g4 Black mates with Qh4; the junk and the illegal
        # e2e5 in between must change nothing.
        with es.uci_session() as engine:
            engine.send("position startpos moves f2f3 zz e7e5 e2e5  g2g4", "go depth 3")
            line, _ = best_move(engine)
            self.assertTrue(line.startswith("bestmove d8h4 "), line)

    def test_position_fen_then_moves(self):
        with es.uci_session() as engine:
            engine.send("position fen rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2 moves",
                        "go depth 3")
            line, _ = best_move(engine)
            self.assertTrue(line.startswith("bestmove d8h4 "), line)

    def test_a_long_game_on_one_position_line_is_read_to_its_end(self):
        # Knights out and back, then a scholar's-mate setup: only a program
        # that played the whole line sees the mate in one, Qxf7. 2,400 and
        # 11,600 half-moves: past where a line of 8 KB would have cut the
        # game, and near the longest game the fifty-move rule allows.
        shuffle = ["g1f3", "g8f6", "f3g1", "f6g8"]
        ending = ["e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6"]
        for half_moves in (2400, 11600):
            moves = shuffle * (half_moves // len(shuffle)) + ending
            with self.subTest(half_moves=half_moves), es.uci_session() as engine:
                engine.send("position startpos moves " + " ".join(moves), "go depth 2")
                line, _ = best_move(engine)
                self.assertTrue(line.startswith("bestmove h5f7 "), line)


class StopAndPonderTest(unittest.TestCase):
    def test_infinite_then_stop_gives_one_bestmove(self):
        with es.uci_session() as engine:
            engine.send("position startpos moves d2d4", "go infinite")
            time.sleep(0.5)
            engine.send("isready")
            engine.read_until(lambda t: t == "readyok", timeout=15.0)
            engine.send("stop")
            line, _ = best_move(engine, timeout=15.0)
            self.assertRegex(line, BESTMOVE)
            rest = lines_until_ready(engine, timeout=15.0)
            self.assertFalse(any(t.startswith("bestmove") for t in rest), rest)

    def test_stop_when_idle_prints_nothing(self):
        with es.uci_session() as engine:
            engine.send("stop", "isready")
            self.assertEqual(engine.read_line(), b"readyok\n")

    def test_ponderhit_turns_the_ponder_search_into_a_timed_one(self):
        with es.uci_session() as engine:
            engine.send("position startpos moves e2e4 e7e5", "go ponder wtime 5000 btime 5000")
            time.sleep(1.0)
            lines = lines_until_ready(engine, timeout=15.0)
            self.assertFalse(any(t.startswith("bestmove") for t in lines), "no move while pondering")
            engine.send("ponderhit")
            line, _ = best_move(engine, timeout=20.0)
            self.assertRegex(line, BESTMOVE)
            rest = lines_until_ready(engine, timeout=15.0)
            self.assertFalse(any(t.startswith("bestmove") for t in rest), rest)

    def test_ponder_miss_stop_then_search_the_real_position(self):
        with es.uci_session() as engine:
            engine.send("position startpos moves e2e4 e7e5", "go ponder wtime 5000 btime 5000")
            time.sleep(0.5)
            engine.send("stop")
            best_move(engine, timeout=15.0)
            engine.send("position startpos moves e2e4 c7c5", "go wtime 5000 btime 5000")
            line, _ = best_move(engine, timeout=20.0)
            self.assertRegex(line, BESTMOVE)

    def test_stop_right_after_go_gives_exactly_one_bestmove(self):
        with es.uci_session() as engine:
            for round_ in range(5):
                engine.send("position startpos moves e2e4", "go wtime 30000 btime 30000", "stop")
                best_move(engine, timeout=20.0)
                rest = lines_until_ready(engine, timeout=20.0)
                self.assertFalse(any(t.startswith("bestmove") for t in rest), (round_, rest))

    def test_ponderhit_right_after_go_ponder_gives_exactly_one_bestmove(self):
        with es.uci_session() as engine:
            engine.send("position startpos moves e2e4 e7e5", "go ponder wtime 3000 btime 3000", "ponderhit")
            best_move(engine, timeout=20.0)
            rest = lines_until_ready(engine, timeout=20.0)
            self.assertFalse(any(t.startswith("bestmove") for t in rest), rest)

    def test_a_ponderhit_without_go_ponder_changes_nothing(self):
        # The infinite search goes on and "stop" owes its one bestmove, also
        # where the search has settled long before the ponderhit (a bare
        # pair of kings) and no search runs any more.
        for name, fen in (("settled", "8/8/8/8/8/8/8/K1k5 w - - 0 1"),
                          ("still searching", "2r2rk1/pp1nbppp/2p1pn2/q7/2PP4/2N1PN2/PP1BQPPP/R4RK1 w - - 3 12")):
            with self.subTest(name), es.uci_session() as engine:
                engine.send("position fen " + fen, "go infinite")
                time.sleep(0.5)
                engine.send("ponderhit")
                time.sleep(0.5)
                lines = lines_until_ready(engine)
                self.assertFalse(any(t.startswith("bestmove") for t in lines), (name, lines))
                engine.send("stop")
                line, _ = best_move(engine, timeout=15.0)
                self.assertRegex(line, BESTMOVE)
                rest = lines_until_ready(engine)
                self.assertFalse(any(t.startswith("bestmove") for t in rest), (name, rest))

    def test_a_storm_of_commands_neither_crashes_nor_wedges(self):
        # Fixed-seed sequences of commands in any order, numbers and junk
        # included; under the sanitizer build a race fails the session.
        rng = random.Random(7)
        words = ["isready", "go", "stop", "ponderhit", "position", "startpos", "fen", "moves", "setoption",
                 "name", "Hash", "value", "Clear", "depth", "nodes", "movetime", "wtime", "btime", "infinite",
                 "ponder", "e2e4", "e7e5", "g1f3", "a7a8q", "8/8/8/8/8/8/8/8", "w", "b", "-", "0", "99999999"]
        with es.uci_session() as engine:
            for _ in range(300):
                engine.send(" ".join(rng.choice(words) for _ in range(rng.randint(0, 8))))
            engine.send("stop", "isready")
            engine.read_until(lambda t: t == "readyok", timeout=30.0)
            engine.send("quit")
            self.assertEqual(engine.wait_exit(timeout=10.0), 0)

    def test_hash_changes_during_a_search_are_safe(self):
        with es.uci_session() as engine:
            engine.send("position startpos", "go infinite")
            time.sleep(0.3)
            engine.send("setoption name Hash value 64", "setoption name Clear Hash", "isready")
            engine.read_until(lambda t: t == "readyok", timeout=15.0)
            time.sleep(0.3)
            engine.send("stop")
            best_move(engine, timeout=15.0)
            engine.send("setoption name Hash value 3", "position startpos moves g1f3", "go depth 5")
            line, _ = best_move(engine)
            self.assertRegex(line, BESTMOVE)

    def test_quit_during_a_search_exits_at_once(self):
        with es.uci_session() as engine:
            engine.send("position startpos", "go infinite")
            time.sleep(0.3)
            start = time.monotonic()
            engine.send("quit")
            # The infinite search never ends by itself: any bound shows it is not waited for.
            self.assertEqual(engine.wait_exit(timeout=15.0), 0)
            self.assertLess(time.monotonic() - start, es.scaled(10.0))


if __name__ == "__main__":
    es.main()
