"""The WinBoard/XBoard command set of the real program, driven over pipes.

The engine is kept in force mode (or the game is already over) wherever the
test is not about thinking, so that every reply comes from the command set.
"""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es

FIXTURES = os.path.join(os.path.dirname(__file__), "fixtures")
PGN_LOG = "WinboardGames.pgn"


def fifty_move_shuffle():
    """100 reversible half-moves from FEN_FIFTY that never repeat a position three times.

    The white rook snakes over c2..h7 and back while the black king steps
    between a8 and b8; every white rook square comes up at most twice.
    """
    squares = []
    for rank in range(2, 8):
        files = "cdefgh" if rank % 2 == 0 else "hgfedc"
        squares += [f + str(rank) for f in files]
    path = squares + squares[-2::-1]
    moves = []
    king = "a8"
    for i in range(50):
        moves.append(path[i] + path[i + 1])
        target = "b8" if king == "a8" else "a8"
        moves.append(king + target)
        king = target
    return moves


FEN_FIFTY = "k7/8/8/8/8/8/2R5/7K w - - 0 1"


class WinboardSession(es.EngineSession):
    def lines_before_pong(self, n=1):
        return self.ping(n)

    def pgn_log(self):
        path = os.path.join(self.workdir, PGN_LOG)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as log:
            return log.read()


def expected_pgn(name):
    with open(os.path.join(FIXTURES, name), "rb") as fixture:
        return fixture.read()


def matches_fixture(log, fixture):
    """The log equals the fixture with {date} and {time} standing for the clock."""
    pattern = re.escape(fixture)
    pattern = pattern.replace(re.escape(b"{date}"), rb"(\d{1,2})/(\d{1,2})/(\d{4})")
    pattern = pattern.replace(re.escape(b"{time}"), rb"\d\d:\d\d:\d\d")
    match = re.fullmatch(pattern, log)
    if not match:
        return False
    month, day = int(match.group(1)), int(match.group(2))
    return 1 <= month <= 12 and 1 <= day <= 31


class Handshake(unittest.TestCase):
    def test_xboard_and_protover_give_the_six_lines_exactly(self):
        with WinboardSession() as engine:
            engine.send("xboard", "protover 2")
            lines = [engine.read_line() for _ in range(6)]
            self.assertEqual(lines, [
                b"feature done=0\n",
                b'feature myname="Quillon 2.96 RV" name=1 setboard=1 ping=1 analyze=1 \n',
                b"feature sigint=0\n",
                b"feature sigterm=0\n",
                b"feature reuse=0\n",
                b"feature done=1\n",
            ])
            engine.send("accepted myname", "accepted ping")
            self.assertEqual(engine.lines_before_pong(3), [])

    def test_ping_answers_with_its_number(self):
        with WinboardSession() as engine:
            for line, reply in (("ping 7", b"pong 7\n"), ("ping", b"pong 0\n"),
                                ("ping -12", b"pong -12\n"), ("ping x", b"pong 0\n")):
                engine.send(line)
                self.assertEqual(engine.read_line(), reply, line)

    def test_quiet_commands_print_nothing(self):
        # "accepted" and "name" skip the rest of their line, so no pong comes of them.
        quiet = ["new", "force", "draw", ".", "?", "post", "nopost", "hard", "easy",
                 "accepted ping 5", "name ping 5", "sd 6", "otim 500", "time 500",
                 "level 40 5 0", "random", "computer", "rating 2000 1800"]
        with WinboardSession() as engine:
            engine.send(*quiet)
            self.assertEqual(engine.lines_before_pong(9), [])

    def test_evaluate_reports_the_static_score(self):
        with WinboardSession() as engine:
            engine.send("evaluate")
            self.assertEqual(engine.read_line(), b"Evaluation: 0\n")
            engine.send("setboard 4k3/8/8/8/8/8/8/QQQQK3 w - - 0 1", "evaluate")
            line = engine.read_line().decode()
            score = int(re.fullmatch(r"Evaluation: (-?\d+)\n", line).group(1))
            self.assertGreater(score, 1000, "four queens up")
            # Refused set-ups leave the four queens in place.
            for bad in ("setboard 4k3/8/8/8/8/8/8/r3K3 b - - 0 1",   # White, not to move, in check
                        "setboard 8/8/8/8/8/8/8/8 w - - 0 1",         # no kings
                        "setboard rnbqkbnr/pppp"):                    # too few squares
                engine.send(bad, "evaluate")
                self.assertEqual(engine.read_line().decode(), "Evaluation: %d\n" % score, bad)


class GameEnd(unittest.TestCase):
    CASES = [
        ("white mates", None, "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7",
         ["1-0 {White Mates}"]),
        ("black mates", None, "f2f3 e7e5 g2g4 d8h4",
         ["0-1 {Black Mates}"]),
        ("stalemate", "7k/8/6K1/8/8/8/5Q2/8 w - - 0 1", "f2f7",
         ["1/2-1/2 {Draw by Stalemate}"]),
        ("stalemate with a lone knight", "k7/2K5/8/8/3N4/8/8/8 w - - 0 1", "d4c6",
         ["1/2-1/2 {Draw by Stalemate}",
          "1/2-1/2 {Draw by Insufficent Material to Mate}"]),
        ("capture to king and bishop", "4k3/8/8/8/8/8/3r4/3BK3 w - - 0 1", "e1d2",
         ["1/2-1/2 {Draw by Insufficent Material to Mate}"]),
        ("threefold repetition", None, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8",
         ["1/2-1/2 {Draw by Repetition}"]),
        ("fifty moves", FEN_FIFTY, " ".join(fifty_move_shuffle()),
         ["1/2-1/2 {Draw by 50 Move Rule}"]),
    ]

    def test_the_move_that_ends_the_game_announces_it(self):
        for name, fen, moves, expected in self.CASES:
            with self.subTest(name), WinboardSession() as engine:
                engine.send("new", "force")
                if fen:
                    engine.send("setboard " + fen)
                moves = moves.split()
                # Every move before the last passes silently.
                engine.send(*moves[:-1])
                self.assertEqual(engine.lines_before_pong(1), [], name)
                engine.send(moves[-1])
                self.assertEqual(engine.lines_before_pong(2), expected, name)
                # "go" finds the game over and does not think.
                engine.send("go")
                self.assertEqual(engine.lines_before_pong(3), [], name)

    def test_no_move_is_taken_after_mate(self):
        with WinboardSession() as engine:
            engine.send("new", "force", "f2f3", "e7e5", "g2g4", "d8h4")
            self.assertEqual(engine.lines_before_pong(1), ["0-1 {Black Mates}"])
            engine.send("a2a3", "result 0-1")
            self.assertEqual(engine.lines_before_pong(2), [])
            self.assertTrue(engine.pgn_log().endswith(b"2. g2-g4   Qd8-h4+ \n\n\n"))


class GameLog(unittest.TestCase):
    def test_mate_against_the_engine_as_black(self):
        with WinboardSession() as engine:
            engine.send("xboard", "new", 'name O"Brien \\ Jr', "level 0 2 12", "force",
                        "e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7")
            # The game is over, so "go" makes the engine Black without thinking.
            engine.send("go", "result 1-0 {White mates}")
            self.assertEqual(engine.lines_before_pong(1), ["feature done=0", "1-0 {White Mates}"],
                             "no move after the game has ended")
            self.assertTrue(matches_fixture(engine.pgn_log(), expected_pgn("scholars_mate.pgn")),
                            engine.pgn_log())

    def test_engine_as_white_and_a_level_with_a_colon(self):
        with WinboardSession() as engine:
            # A base of minutes:seconds, then the increment.
            engine.send("new", "level 0 2 0", "level 40 0:30 12", "force",
                        "f2f3", "e7e5", "g2g4", "d8h4", "go", "result 0-1")
            self.assertEqual(engine.lines_before_pong(1), ["0-1 {Black Mates}"])
            self.assertTrue(matches_fixture(engine.pgn_log(), expected_pgn("fools_mate.pgn")),
                            engine.pgn_log())

    def test_set_up_game_with_black_to_move(self):
        with WinboardSession() as engine:
            engine.send("new", "force",
                        "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
                        "e7e5", "g1f3", "b8c6", "result *")
            engine.lines_before_pong(1)
            self.assertTrue(matches_fixture(engine.pgn_log(),
                                            expected_pgn("black_to_move_setup.pgn")),
                            engine.pgn_log())

    def test_results_append_one_entry_each_and_short_games_none(self):
        with WinboardSession() as engine:
            engine.send("new", "force", "e2e4", "result 1-0")           # one half-move: no entry
            engine.send("new", "force", "e2e4", "e7e5", "result 1/2-1/2")
            engine.send("new", "force", "d2d4", "d7d5", "result 0-1")
            engine.lines_before_pong(1)
            log = engine.pgn_log()
            self.assertEqual(log.count(b"[Event "), 2)
            self.assertIn(b'[Result "1/2-1/2"]\n\n1. e2-e4   e7-e5   \n\n\n', log)
            self.assertIn(b'[Result "0-1"]\n\n1. d2-d4   d7-d5   \n\n\n', log)

    def test_level_lines_give_the_time_control_tag(self):
        cases = [
            ("moves in minutes", ["level 40 5 0"], "300+0"),
            ("minutes and increment", ["level 0 2 12"], "120+12"),
            # The base counts as 0 when it cannot be read; the increment is copied as it stands.
            ("unreadable", ["level 0 2 12", "level x"], "0+12"),
            ("negative numbers are refused", ["level 0 2 12", "level -3 -1 -2"], "120+12"),
            ("base beyond 32 bits in seconds", ["level 0 40000000 3"], "2400000000+3"),
        ]
        for name, levels, tag in cases:
            with self.subTest(name), WinboardSession() as engine:
                engine.send(*levels, "force", "e2e4", "e7e5", "result 1-0")
                engine.lines_before_pong(1)
                self.assertIn(b'[TimeControl "%s"]\n' % tag.encode(), engine.pgn_log(), name)

    def test_long_name_is_cut_to_its_field(self):
        # 131 bytes are kept; a two-byte character is never cut in half.
        for name, kept in (("A" * 300, "A" * 131), ("\u00e9" * 100, "\u00e9" * 65)):
            with self.subTest(kept[:1]), WinboardSession() as engine:
                engine.send(("name " + name).encode() + b"\n")
                engine.send("force", "e2e4", "e7e5", "result 1-0")
                engine.lines_before_pong(1)
                self.assertIn(b'[White "' + kept.encode() + b'"]\n', engine.pgn_log())


class TakeBack(unittest.TestCase):
    CASES = [
        ("undo right after new", "undo d2d4 d7d5", "1. d2-d4   d7-d5   \n", 3),
        ("remove after one half-move", "e2e4 remove d2d4 d7d5", "1. d2-d4   d7-d5   \n", 3),
        ("undo replaces the last move", "e2e4 e7e5 g1f3 undo b1c3",
         "1. e2-e4   e7-e5   \n2. Nb1-c3  ", 4),
        ("remove drops both moves from the log", "e2e4 e7e5 g1f3 b8c6 remove",
         "1. e2-e4   e7-e5   \n", 3),
        ("two undos then a new reply", "e2e4 e7e5 g1f3 undo undo c7c5",
         "1. e2-e4   c7-c5   \n", 3),
    ]

    def test_take_backs_replay_the_game(self):
        for name, commands, moves, ply in self.CASES:
            with self.subTest(name), WinboardSession() as engine:
                engine.send("new", "force", *commands.split(), "result 1-0")
                self.assertEqual(engine.lines_before_pong(1), [], name)
                log = engine.pgn_log()
                self.assertIn(b'[Current Ply "%d"]' % ply, log, name)
                self.assertTrue(log.endswith(b"\n\n" + moves.encode() + b"\n\n"), (name, log))

    def test_undo_in_a_set_up_game_returns_to_the_set_up_position(self):
        with WinboardSession() as engine:
            engine.send("new", "force", "setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1",
                        "e8d7", "undo", "e8f7", "e1d1", "result 1-0")
            engine.lines_before_pong(1)
            log = engine.pgn_log()
            self.assertIn(b'[FEN "4k3/8/8/8/8/8/4P3/4K3 b - -"]\n[SetUp "1"]\n', log)
            self.assertTrue(log.endswith(b"\n\n1.  Ke8-f7  \n2. Ke1-d1  \n\n"), log)


class SearchHandOff(unittest.TestCase):
    """Commands that stop or poll a running search."""

    def test_ping_while_thinking_plays_the_move_first(self):
        with WinboardSession() as engine:
            engine.send("new", "nopost", "level 0 60 0", "time 360000", "otim 360000", "e2e4")
            # The budget is over a minute; ping hurries the move.
            engine.send("ping 7")
            lines = engine.read_until(lambda t: t == "pong 7", timeout=20.0)
            self.assertEqual(len(lines), 2, lines)
            self.assertRegex(lines[0], r"^move [a-hNBRQKO][-a-h1-8xO=QRBN+]{2,6} *$")

    def test_force_discards_the_search_and_no_move_follows(self):
        with WinboardSession() as engine:
            engine.send("new", "nopost", "level 0 5 0", "time 30000", "e2e4", "force")
            self.assertEqual(engine.lines_before_pong(1), [])
            engine.expect_silence(0.5)

    def test_analysis_restarts_after_each_change_and_ends_with_force(self):
        with WinboardSession() as engine:
            engine.send("new", "force", "e2e4", "analyze")
            engine.read_until(lambda t: re.match(r"^\d+ -?\d+ \d+ \d+ ", t) is not None, timeout=20.0)
            engine.send(".")
            engine.read_until(lambda t: t.startswith("stat01: "), timeout=20.0)
            # A take-back, a set-up and a move each end the analysis and start
            # it again: the one that answers "." after the pong is the new one.
            for change in ("undo", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4"):
                engine.send(change)
                engine.ping(9)
                engine.send(".")
                engine.read_until(lambda t: t.startswith("stat01: "), timeout=20.0)
            engine.send("force")
            engine.ping(2)
            engine.send(".")
            self.assertEqual(engine.lines_before_pong(3), [], "no progress line after the analysis")


class AnalysisAndPing(unittest.TestCase):
    def test_ping_during_analysis_answers_at_once_and_the_analysis_goes_on(self):
        with WinboardSession() as engine:
            engine.send("new", "force", "post", "e2e4", "analyze")
            engine.read_until(lambda t: re.match(r"^\d+ -?\d+ \d+ \d+ ", t) is not None, timeout=20.0)
            self.assertFalse([t for t in engine.ping(5) if t.startswith("move ")])
            engine.send(".")
            engine.read_until(lambda t: t.startswith("stat01: "), timeout=20.0)
            engine.send("force")
            engine.ping(6)
            engine.send(".")
            self.assertEqual(engine.lines_before_pong(7), [], "no progress line after the analysis")


class LogThatIsNoFile(unittest.TestCase):
    # (name, what takes the log's name in the working directory)
    CASES = [
        ("a FIFO", os.mkfifo),
        ("a directory", os.mkdir),
        ("a link into a missing directory", lambda path: os.symlink(path + "-gone/log", path)),
    ]

    def test_the_game_is_not_logged_and_the_engine_goes_on(self):
        for name, make in self.CASES:
            with self.subTest(name), WinboardSession() as engine:
                path = os.path.join(engine.workdir, PGN_LOG)
                make(path)
                engine.send("new", "force", "e2e4", "e7e5", "result 1-0")
                self.assertEqual(engine.lines_before_pong(1), [], name)
                engine.send("new", "evaluate")
                self.assertEqual(engine.read_line(), b"Evaluation: 0\n", name)


class BadInput(unittest.TestCase):
    HOSTILE = [
        b"\x00\xff\xfe junk \x01\n",
        b"\n",
        b"\r\n",
        b"x" * 20000 + b"\n",
        b"e2e5\n",            # illegal
        b"d4d5\n",            # the other side's move
        b"z9z9\n",            # unreadable
        b"a1\n",              # too short to be a move
        b"e2\n",
        b"setboard\n",
        b"setboard rnbqkbnr/pppppppp/8\n",
        b"setboard 8/8/8/8/8/8/8/8 w - - 0 1\n",
        b"setboard \xff\xfe\x00\n",
        b"time nan\n",
        b"time inf\n",
        b"otim -inf\n",
        b"level -3 -1 -2\n",
        b"sd -4\n",
        b"sd 0\n",
        b"ping\x00 3\n",
    ]

    def test_hostile_lines_change_nothing(self):
        with WinboardSession() as engine:
            engine.send(b"name\n")   # no name text at all
            engine.send("new", "name Human", "level 0 2 12", "force", "d2d4")
            engine.send(*self.HOSTILE)
            engine.send("e7e6", "result 0-1")
            self.assertEqual(engine.lines_before_pong(4), ["pong 0"],
                             "only the stray ping with a zero byte in it answers")
            log = engine.pgn_log()
            self.assertIsNotNone(log)
            self.assertIn(b'[TimeControl "120+12"]\n', log)
            self.assertIn(b'[White "Human"]\n', log)
            self.assertTrue(log.endswith(b"\n\n1. d2-d4   e7-e6   \n\n\n"), log)

    def test_carriage_returns_before_the_line_end(self):
        with WinboardSession() as engine:
            engine.send(b"name Bob\r\n", b"force\r\n", b"e2e4\r\n", b"e7e5\r\n", b"?\r\n",
                        b"ping 3\r\n", b"result 1-0\r\n")
            self.assertEqual(engine.read_line(), b"pong 3\n")
            engine.lines_before_pong(4)
            log = engine.pgn_log()
            self.assertIn(b'[White "Bob"]\n', log)
            self.assertTrue(log.endswith(b"\n\n1. e2-e4   e7-e5   \n\n\n"), log)

    def test_a_line_split_at_the_buffer_size_is_read_as_pieces(self):
        # 131071 characters fill one read; the rest of the line comes as its own line.
        with WinboardSession() as engine:
            engine.send(b"x" * 131071 + b"ping 5\n")
            self.assertEqual(engine.read_line(), b"pong 5\n")

    def test_last_line_without_a_line_end(self):
        for last in (b"name", b"e2", b".", b"setboard"):
            with self.subTest(last), WinboardSession() as engine:
                engine.send(b"force\n", last)
                engine.close_input()
                self.assertEqual(engine.wait_exit(), 0)
                self.assertIsNone(engine.read_line())


if __name__ == "__main__":
    es.main()
