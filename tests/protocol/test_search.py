"""Thinking, moving and analysing through the real program, as a WinBoard GUI drives it."""
import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es

# The game record's seven-character text, padded with blanks.
MOVE_LINE = re.compile(r"^move (?=.{7}$)(?:[NBRQK]?[a-h][1-8][-x][a-h][1-8](?:=[QRBN])?\+?|O-O(?:-O)?) *$")
THINKING = re.compile(r"^(\d+) (-?\d+) (\d+) (\d+) (.*)$")
STAT01 = re.compile(r"^stat01: \d+ \d+ \d+ -?\d+ \d+ \S*")

BACK_RANK_MATE = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -"
MATE_IN_TWO = "r5k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - -"
ONE_LEGAL_MOVE = "k7/8/8/8/8/8/1r6/K7 w - -"
LONG_CLOCK = ("level 0 60 0", "time 360000", "otim 360000")   # an hour: the search runs until told


def score_of(text):
    match = THINKING.match(text)
    return int(match.group(2)) if match else None


def is_move(text):
    return text.startswith("move ")


def thinking_lines(lines):
    return [THINKING.match(t) for t in lines if THINKING.match(t)]


class SearchSession(es.EngineSession):
    def start(self, *setup):
        self.send("xboard", "protover 2")
        self.read_until(lambda t: t == "feature done=1")
        self.send("new", *setup)

    def think_on(self, fen, *setup):
        self.start("force", "setboard " + fen, *setup)
        self.send("go")


class ThinkAndMove(unittest.TestCase):
    def test_thinks_within_its_budget_and_moves_with_the_record_text(self):
        with SearchSession() as engine:
            # One minute each: about 1.3 s for the first move.
            engine.start("level 0 1 0", "time 6000", "otim 6000", "post")
            started = time.monotonic()
            engine.send("go")
            lines = engine.read_until(is_move, timeout=15)
            spent = time.monotonic() - started
            self.assertRegex(lines[-1], MOVE_LINE)
            self.assertLess(spent, es.scaled(4.0), "the budget is about 1.3 s")
            self.assertGreater(spent, 0.3, "it used its time")
            self.assertTrue(thinking_lines(lines), "post shows thinking lines")
            # One move, then the engine waits for its opponent.
            engine.expect_silence(0.5)

    def test_mate_in_one_is_played_and_announced(self):
        with SearchSession() as engine:
            engine.think_on(BACK_RANK_MATE, "level 0 1 0", "time 6000")
            lines = engine.read_until(is_move, timeout=15)
            self.assertEqual(lines[-1], "move Ra1-a8+")
            self.assertEqual(engine.read_until(lambda t: True, timeout=15)[-1], "1-0 {White Mates}")

    def test_mate_in_two_is_found(self):
        with SearchSession() as engine:
            engine.think_on(MATE_IN_TWO, "level 0 1 0", "time 6000", "post")
            lines = engine.read_until(is_move, timeout=15)
            self.assertRegex(lines[-1], r"^move Re[12]-e8\+$")
            scores = [int(m.group(2)) for m in thinking_lines(lines)]
            self.assertIn(9995, scores, "a mate in two reads 9995 for White")
            self.assertEqual(int(thinking_lines(lines)[-1].group(2)), 9995)

    def test_nopost_silences_thinking_lines(self):
        with SearchSession() as engine:
            engine.start("level 0 1 0", "time 3000", "otim 3000", "post", "nopost")
            engine.send("go")
            lines = engine.read_until(is_move, timeout=15)
            self.assertEqual(lines, [lines[-1]], "only the move line")

    def test_single_legal_move_stops_after_iteration_four(self):
        with SearchSession() as engine:
            engine.think_on(ONE_LEGAL_MOVE, *LONG_CLOCK, "post")
            started = time.monotonic()
            lines = engine.read_until(is_move, timeout=15)
            self.assertLess(time.monotonic() - started, es.scaled(5.0))
            self.assertEqual(lines[-1], "move Ka1xb2 ")
            depths = [int(m.group(1)) for m in thinking_lines(lines)]
            self.assertEqual(max(depths), 4, lines)

    def test_a_book_move_reports_depth_zero_and_ten_times_its_weight(self):
        if not os.path.exists(os.path.join(es.build_dir(), "TestBook.qcb")):
            self.skipTest("no book built")
        with SearchSession(data_files=("TestBook.qcb",)) as engine:
            engine.start("level 0 1 0", "time 6000", "otim 6000", "post")
            started = time.monotonic()
            engine.send("go")
            lines = engine.read_until(is_move, timeout=15)
            self.assertLess(time.monotonic() - started, es.scaled(1.0), "a book move needs no search")
            self.assertEqual(len(lines), 2, lines)
            final = THINKING.match(lines[0])
            self.assertTrue(final, lines)
            self.assertEqual(final.group(1), "0")
            self.assertEqual(int(final.group(2)) % 10, 0)
            self.assertEqual(final.group(4), "0", "no nodes searched")
            move = final.group(5).split()[0]
            self.assertRegex(lines[1], r"^move [NBRQK]?%s-%s *$" % (move[:2], move[2:4]))
            self.assertEqual(len(lines[1]), len("move ") + 7)

    def test_sd_limits_the_depth(self):
        with SearchSession() as engine:
            engine.start(*LONG_CLOCK, "sd 5", "post")
            engine.send("go")
            lines = engine.read_until(is_move, timeout=30)
            depths = [int(m.group(1)) for m in thinking_lines(lines)]
            self.assertEqual(max(depths), 5, lines)


class HurryAndDiscard(unittest.TestCase):
    def wait_for_thinking(self, engine):
        engine.read_until(lambda t: THINKING.match(t) is not None, timeout=15)

    def test_question_mark_moves_at_once(self):
        with SearchSession() as engine:
            engine.start(*LONG_CLOCK, "post")
            engine.send("go")
            self.wait_for_thinking(engine)
            sent = time.monotonic()
            engine.send("?")
            lines = engine.read_until(is_move, timeout=15)
            # The hour-long clock gives a budget of well over a minute.
            self.assertLess(time.monotonic() - sent, es.scaled(5.0))
            self.assertRegex(lines[-1], MOVE_LINE)

    def test_ping_while_thinking_answers_after_the_move(self):
        with SearchSession() as engine:
            engine.start(*LONG_CLOCK, "post")
            engine.send("go")
            self.wait_for_thinking(engine)
            before = engine.ping(7, timeout=20)
            moves = [t for t in before if is_move(t)]
            self.assertEqual(len(moves), 1, before)
            self.assertRegex(moves[0], MOVE_LINE)

    def test_force_discards_the_running_search(self):
        with SearchSession() as engine:
            engine.start(*LONG_CLOCK, "post")
            engine.send("go")
            self.wait_for_thinking(engine)
            engine.send("force")
            after = engine.ping(1, timeout=20)
            self.assertFalse([t for t in after if is_move(t)], after)
            engine.expect_silence(0.5)

    def test_go_while_thinking_restarts_and_moves_once(self):
        with SearchSession() as engine:
            engine.start("level 0 1 0", "time 3000", "otim 3000", "post")
            engine.send("go")
            self.wait_for_thinking(engine)
            engine.send("go")
            lines = engine.read_until(is_move, timeout=15)
            self.assertEqual(len([t for t in lines if is_move(t)]), 1)
            engine.expect_silence(1.0)


class Analysis(unittest.TestCase):
    def test_analyze_reports_progress_and_force_stops_it(self):
        with SearchSession() as engine:
            engine.start("force", "post", "analyze")
            lines = engine.read_until(lambda t: THINKING.match(t) is not None, timeout=15)
            self.assertFalse([t for t in lines if is_move(t)])
            engine.send(".")
            lines = engine.read_until(lambda t: t.startswith("stat01:"), timeout=20)
            self.assertRegex(lines[-1], STAT01)
            engine.send("force")
            after = engine.ping(2, timeout=20)
            self.assertFalse([t for t in after if is_move(t)], after)
            engine.expect_silence(0.7)
            engine.send(".")
            engine.expect_silence(0.5)

    def test_evaluate_during_analysis_answers_and_leaves_the_search_alone(self):
        # Runs under ThreadSanitizer too: the command thread's evaluation must
        # not share the search thread's caches.
        with SearchSession() as engine:
            engine.start("force", "post", "analyze")
            engine.read_until(lambda t: THINKING.match(t) is not None, timeout=15)
            engine.send("evaluate")
            engine.read_until(lambda t: t == "Evaluation: 0", timeout=15)
            engine.read_until(lambda t: THINKING.match(t) is not None, timeout=15)
            engine.send("force")
            self.assertFalse([t for t in engine.ping(5) if is_move(t)])

    def test_a_move_during_analysis_restarts_it_on_the_new_position(self):
        with SearchSession() as engine:
            engine.start("force", "post", "analyze")
            engine.read_until(lambda t: THINKING.match(t) is not None, timeout=15)
            engine.send("e2e4")
            # Black's replies from now on: a pawn or knight move of Black's.
            black = re.compile(r"^\d+ -?\d+ \d+ \d+ ([a-h]7[a-h][65]|[bg]8[a-h]6) ")
            engine.read_until(lambda t: black.match(t) is not None, timeout=15)
            engine.send(".")
            engine.read_until(lambda t: t.startswith("stat01:"), timeout=20)
            engine.send("force")
            self.assertFalse([t for t in engine.ping(4) if is_move(t)])

    def test_analysis_of_a_mate_ends_without_a_move(self):
        with SearchSession() as engine:
            engine.start("force", "setboard " + BACK_RANK_MATE, "post", "analyze")
            lines = engine.read_until(lambda t: score_of(t) == 9997, timeout=15)
            # Every finished iteration of an analysis is followed by its progress line.
            self.assertRegex(engine.read_line().decode(), STAT01)
            # The mate ends the deepening; the analysis then waits silently.
            engine.expect_silence(1.0)
            engine.send("force")
            self.assertFalse([t for t in lines + engine.ping(3) if is_move(t)])

INFO = re.compile(r"^info depth (\d+) score (cp|mate) (-?\d+) (lowerbound )?time (\d+) nodes (\d+) nps (\d+) pv (.*) $")


class UciSearch(unittest.TestCase):
    def search(self, position, go="go depth 6", last=lambda t: t.startswith("bestmove")):
        """The lines of one search up to the one that ends it (last), then
        whatever comes before the answer to an "isready" sent after it."""
        with es.EngineSession() as engine:
            engine.send("uci")
            engine.read_until(lambda t: t == "uciok")
            engine.send(position, go)
            lines = engine.read_until(last, timeout=30)
            engine.send("isready")
            lines += engine.read_until(lambda t: t == "readyok", timeout=15)[:-1]
            return lines

    def test_scores_are_the_movers_and_mates_count_moves(self):
        for name, position, move in (
                ("White mates", "position fen " + BACK_RANK_MATE, "a1a8"),
                ("Black mates", "position fen r5k1/5ppp/8/8/8/8/5PPP/6K1 b - -", "a8a1")):
            lines = self.search(position)
            infos = [INFO.match(t) for t in lines if t.startswith("info depth")]
            self.assertTrue(infos and all(infos), (name, lines))
            self.assertEqual((infos[-1].group(2), infos[-1].group(3)), ("mate", "1"), name)
            self.assertIn("bestmove %s  " % move, lines, name)

    def test_promotions_are_lower_case_and_the_reply_is_named(self):
        lines = self.search("position fen 8/1P4k1/8/8/8/8/6Kp/8 w - -")
        best = [t for t in lines if t.startswith("bestmove")]
        self.assertEqual(len(best), 1)
        self.assertRegex(best[0], r"^bestmove b7b8q  ponder [a-h][1-8][a-h][1-8][qrbn]? $")
        for match in (INFO.match(t) for t in lines if t.startswith("info depth")):
            self.assertTrue(match)
            self.assertEqual(int(match.group(5)) % 10, 0, "milliseconds from centiseconds")
            self.assertNotRegex(match.group(8), "[QRBN]")

    def test_a_root_without_legal_moves_answers_0000(self):
        for fen, result in (("7k/5Q2/6K1/8/8/8/8/8 b - -", "1/2-1/2 {Draw by Stalemate}"),
                            ("7k/6Q1/6K1/8/8/8/8/8 b - -", "1-0 {White Mates}")):
            # The search thread prints the game-end line after its bestmove,
            # so an "isready" sent on seeing bestmove may be answered between them.
            lines = self.search("position fen " + fen, last=lambda t, end=result: t == end)
            self.assertEqual(lines, ["bestmove 0000", result], fen)

    def test_currmove_lines_come_only_after_the_first_second(self):
        with es.EngineSession() as engine:
            engine.send("uci")
            engine.read_until(lambda t: t == "uciok")
            engine.send("position startpos", "go infinite")
            lines = engine.read_until(lambda t: t.startswith("info currmove"), timeout=60)
            engine.send("stop")
            lines += engine.read_until(lambda t: t.startswith("bestmove"), timeout=20)
        currmove = re.compile(r"^info currmove [a-h][1-8][a-h][1-8][qrbn]?  currmovenumber (\d+) depth (\d+) "
                              r"nodes (\d+) time (\d+) nps (\d+) $")
        for match in (currmove.match(t) for t in lines if t.startswith("info currmove")):
            self.assertTrue(match, lines)
            self.assertGreater(int(match.group(4)), 1000)
            self.assertTrue(1 <= int(match.group(1)) <= 20)

    def test_a_timed_search_ends_by_itself(self):
        lines = self.search("position startpos moves e2e4", "go wtime 3000 btime 3000")
        self.assertRegex([t for t in lines if t.startswith("bestmove")][0],
                         r"^bestmove [a-h][1-8][a-h][1-8]  (ponder [a-h][1-8][a-h][1-8] )?$")


if __name__ == "__main__":
    es.main()
