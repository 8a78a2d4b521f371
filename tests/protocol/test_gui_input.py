"""What a GUI relies on: every reported line replays legally, and no line it
sends can end the engine or leave it in a wrong state. Through the real
program, in both protocols."""
import os
import queue
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import chess_rules as rules
import engine_session as es

INFO_PV = re.compile(r"^info depth \d+ score (?:cp|mate) -?\d+ (?:lowerbound )?time \d+ nodes \d+ nps \d+ pv (.*)$")
BESTMOVE = re.compile(r"^bestmove (\S+)")
THINKING = re.compile(r"^\d+ -?\d+ \d+ \d+ (.*)$")
STAT01 = re.compile(r"^stat01: \d+ \d+ \d+ -?\d+ \d+ (\S*)")
MOVE_LINE = re.compile(r"^move (\S+)")
PGN_LOG = "WinboardGames.pgn"

# Positions with mates near the root, where a search's window meets mate scores.
MATES = [
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -",
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -",
    "r5k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - -",
    "6rk/6pp/8/6N1/8/8/8/6K1 w - -",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -",
    "6k1/5p1p/7P/4Q3/8/8/8/6K1 w - -",
    "7k/8/5N2/8/8/3Q4/8/6K1 w - -",
    "8/8/8/4k3/8/8/8/3QK3 w - -",
    "8/8/8/4k3/8/8/8/R3K3 w - -",
    "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq -",
    "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - -",
    "5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - -",
    "r4q1k/p2bR1rp/2p2Q1N/5p2/5p2/2P5/PP3PPP/R5K1 w - -",
    "3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - -",
    "2br2k1/2q3rn/p2NppQ1/2p1P3/Pp5R/4P3/1P3PPP/3R2K1 w - -",
    "6k1/5ppp/8/8/8/5n2/8/R5K1 w - -",
    "4r1k1/5ppp/8/8/8/8/5PPP/1Q4K1 b - -",
    "k7/pp6/8/8/8/8/1Q6/1R4K1 w - -",
    "2kr4/ppp5/8/8/8/8/5PPP/3QR1K1 w - -",
    "r1b1k2r/ppppqppp/2n5/4N3/2B1n3/8/PPPP1bPP/RNBQ1K1R w kq -",
    "6k1/pp4pp/8/8/8/8/PP3qPP/5R1K b - -",
]
MOST_MOVES = "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -"   # 218 legal moves
PAWN_ON_SEVENTH = "8/4P3/8/8/8/8/k7/4K3 w - -"


def mirrored(fen):
    """The same position with the colours exchanged."""
    fields = fen.split()
    board = "/".join(row.swapcase() for row in reversed(fields[0].split("/")))
    castling = "".join(sorted(fields[2].swapcase(), key="KQkq".find)) if fields[2] != "-" else "-"
    return "%s %s %s -" % (board, "b" if fields[1] == "w" else "w", castling)


def both_colours(fens):
    return [f for fen in fens for f in (fen, mirrored(fen))]


def side_of(fen):
    return fen.split()[1] == "w"


def coordinate(text, white):
    """A WinBoard move text (thinking form or game record) as a coordinate move."""
    text = text.rstrip("+#")
    if text.lower() in ("o-o", "o-o-o"):
        rank = "1" if white else "8"
        return "e" + rank + ("g" if text.lower() == "o-o" else "c") + rank
    text = text.replace("x", "").replace("-", "").replace("=", "")
    if text[0] in "NBRQK":
        text = text[1:]
    return text[:4] + text[4:].lower()


def thinking_moves(text, white):
    """The moves of a thinking line's text, up to its end marker."""
    moves = []
    for word in text.split():
        if word.startswith("<") or word.startswith("#") or word.endswith("{++}"):
            if word.endswith("{++}") and len(word) > 4:
                moves.append(coordinate(word[:-4], white))
            break
        moves.append(coordinate(word, white))
        white = not white
    return moves


def best_move(engine, timeout=30.0):
    lines = engine.read_until(lambda t: t.startswith("bestmove"), timeout)
    return BESTMOVE.match(lines[-1]).group(1), lines[:-1]


class ReportedLinesReplay(unittest.TestCase):
    def assert_legal_line(self, fen, moves, line):
        step = rules.illegal_step(fen, moves)
        self.assertIsNone(step, "move %s of %r is illegal in %s" % (step, line, fen))

    def assert_shows_the_mate(self, fen, thinking, white):
        """A line with a mate score leads to the mate, or ends in the mate-in-one mark."""
        if abs(int(thinking.group(0).split()[1])) <= 9000:
            return
        text = thinking.group(1).split()
        self.assertTrue(text and text[-1] in ("#mate", "<mt>"), thinking.group(0))
        if text[-1] == "#mate":
            position = rules.parse_fen(fen)
            for move in thinking_moves(thinking.group(1), white):
                position = rules.play(position, move)
            self.assertTrue(rules.is_checkmate(position), thinking.group(0))

    def test_uci_pv_lines_and_best_moves_are_legal(self):
        with es.uci_session() as engine:
            for fen in both_colours(MATES):
                engine.send("position fen " + fen, "go wtime 600000 btime 600000 depth 6")
                best, lines = best_move(engine)
                self.assertIn(best, rules.legal_moves(rules.parse_fen(fen)), fen)
                for line in lines:
                    match = INFO_PV.match(line)
                    if match:
                        self.assert_legal_line(fen, match.group(1).split(), line)

    def test_winboard_thinking_lines_and_stat01_are_legal(self):
        with es.winboard_session() as engine:
            engine.send("post", "level 0 60 0", "sd 6")
            for fen in both_colours(MATES[:8]):
                white = side_of(fen)
                engine.send("force", "setboard " + fen, "time 360000", "go")
                lines = engine.read_until(lambda t: t.startswith("move "))
                self.assertIn(coordinate(MOVE_LINE.match(lines[-1]).group(1), white),
                              rules.legal_moves(rules.parse_fen(fen)), fen)
                thinking = [THINKING.match(line) for line in lines if THINKING.match(line)]
                for match in thinking:
                    self.assert_legal_line(fen, thinking_moves(match.group(1), white), match.group(0))
                self.assert_shows_the_mate(fen, thinking[-1], white)
            # The analysis line names the root move being searched.
            fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -"
            engine.send("force", "setboard " + fen, "analyze")
            roots = rules.legal_moves(rules.parse_fen(fen))
            for n in range(3):
                engine.send(".")
                line = engine.read_until(lambda t: t.startswith("stat01:"))[-1]
                shown = STAT01.match(line).group(1)
                if shown:
                    self.assertIn(coordinate(shown, True), roots, line)
            engine.send("exit")
            engine.ping()


class InputNeverEndsTheEngine(unittest.TestCase):
    # 1. e4 f6 2. Qh5+: "Null" would leave Black's king to be taken.
    CHECKED = ["e2e4", "f7f6", "d1h5"]

    def test_null_move_while_in_check_is_refused(self):
        after = rules.parse_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -")
        for move in self.CHECKED + ["g7g6"]:
            after = rules.play(after, move)
        # (protocol, moves after the refused null move, the moves that may answer)
        cases = [("uci", [], ["g7g6"]), ("uci", ["g7g6"], rules.legal_moves(after)), ("winboard", [], ["g7g6"])]
        for protocol, later, answers in cases:
            with self.subTest(protocol=protocol, later=later):
                moves = self.CHECKED + ["Null"] + later
                if protocol == "uci":
                    with es.uci_session() as engine:
                        engine.send("position startpos moves " + " ".join(moves), "go depth 3")
                        best, _ = best_move(engine)
                        self.assertIn(best, answers)
                        engine.send("isready")
                        engine.read_until(lambda t: t == "readyok")
                        self.assertIsNone(engine.proc.poll(), "the engine is still running")
                else:
                    with es.winboard_session() as engine:
                        engine.send("new", "force", *moves, "go")
                        lines = engine.read_until(lambda t: t.startswith("move "))
                        self.assertIn(coordinate(MOVE_LINE.match(lines[-1]).group(1), False), answers)
                        engine.ping()
                        self.assertIsNone(engine.proc.poll(), "the engine is still running")

    def test_exit_ends_analysis(self):
        with es.winboard_session() as engine:
            engine.send("post", "new", "analyze")
            engine.read_until(lambda t: THINKING.match(t) is not None)
            engine.send("exit")
            engine.ping(1)
            # Neither a progress request nor a move brings it back.
            engine.send(".", "e2e4", ".", "e7e5", ".")
            lines = engine.ping(2)
            self.assertEqual([l for l in lines if STAT01.match(l) or THINKING.match(l)], [], lines)
            engine.expect_silence(0.3)


def lines_for(engine, seconds):
    """Whatever the engine prints in the given time."""
    lines = []
    while True:
        try:
            raw = engine.lines.get(timeout=seconds)
        except queue.Empty:
            return lines
        if raw is None:
            return lines
        lines.append(raw.decode(errors="replace").rstrip("\n"))


class ClocksAreClamped(unittest.TestCase):
    # A clock beyond any game reads as a very long one: the engine thinks
    # until it is told to move, and then moves. (protocol, line, thinks long)
    CASES = [
        ("uci", "go wtime 1e37 btime 1e37", True),
        ("uci", "go wtime 99999999999999 btime 99999999999999 winc 99999999999 binc 99999999999", True),
        ("uci", "go wtime 1e12 btime 1e12 movestogo 5", True),
        ("uci", "go movetime 99999999999", True),
        ("uci", "go wtime 60000 btime 60000 movestogo 99999999999", False),
        ("winboard", "time 1e38", True),
        ("winboard", "time 99999999999", True),
    ]

    def test_huge_clocks_mean_a_long_think(self):
        start = rules.parse_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -")
        for protocol, line, long_think in self.CASES:
            with self.subTest(line):
                if protocol == "uci":
                    with es.uci_session() as engine:
                        engine.send("position startpos", line)
                        if long_think:
                            lines = engine.read_until(
                                lambda t: t.startswith("info depth 4") or t.startswith("bestmove"))
                            self.assertFalse(lines[-1].startswith("bestmove"), lines)
                            lines = lines_for(engine, 0.5)
                            self.assertFalse([l for l in lines if l.startswith("bestmove")], lines)
                            engine.send("stop")
                        best, _ = best_move(engine)
                        self.assertIn(best, rules.legal_moves(start))
                else:
                    with es.winboard_session() as engine:
                        value = line.split()[1]
                        engine.send("new", "post", "level 0 5 0", line, "otim " + value, "go")
                        lines = engine.read_until(lambda t: THINKING.match(t) is not None or t.startswith("move "))
                        self.assertFalse(lines[-1].startswith("move "), lines)
                        engine.send("?")
                        lines = engine.read_until(lambda t: t.startswith("move "))
                        self.assertIn(coordinate(MOVE_LINE.match(lines[-1]).group(1), True),
                                      rules.legal_moves(start))
                        engine.ping()


class MoveTexts(unittest.TestCase):
    # (name, FEN, moves, side that must answer): the answer shows whether the
    # moves were taken.
    CASES = [
        ("the 218th kind of move is played (and stalemates)", MOST_MOVES, "f1e1", "b"),
        ("promotion letter k reads as a queen", PAWN_ON_SEVENTH, "e7e8k", "b"),
        ("promotion letter P reads as a queen", PAWN_ON_SEVENTH, "e7e8P", "b"),
        ("promotion letter p reads as a queen", PAWN_ON_SEVENTH, "e7e8p", "b"),
        ("promotion letter K reads as a queen", PAWN_ON_SEVENTH, "e7e8K", "b"),
    ]

    def test_moves_are_taken_or_refused(self):
        with es.uci_session() as engine:
            for name, fen, moves, answering in self.CASES:
                with self.subTest(name):
                    engine.send("position fen %s moves %s" % (fen, moves), "go depth 1")
                    best, _ = best_move(engine)
                    position = rules.parse_fen(fen)
                    if answering == "b":
                        position = rules.play(position, moves[:4] + "q" if moves.startswith("e7e8") else moves)
                    self.assertIn(best, rules.legal_moves(position) or ["0000"], name)

    def test_winboard_plays_the_218th_kind_of_move(self):
        with es.winboard_session() as engine:
            # The move leaves Black without a move: the game ends with it.
            engine.send("new", "force", "setboard " + MOST_MOVES, "f1e1")
            self.assertEqual(rules.legal_moves(rules.play(rules.parse_fen(MOST_MOVES), "f1e1")), [])
            self.assertEqual(engine.ping(), ["1/2-1/2 {Draw by Stalemate}"])


class LevelWithSeconds(unittest.TestCase):
    CASES = [
        ("seconds, then the increment", ["level 0 2 12", "level 0 0:30 1"], "30+1"),
        ("seconds alone", ["level 40 0:30 0"], "30+0"),
        ("minutes and seconds", ["level 40 1:30 0"], "90+0"),
        ("a fractional increment is cut to seconds", ["level 0 1:05 2.5"], "65+2"),
        ("negative seconds are refused", ["level 0 2 12", "level 0 1:-5 3"], "120+3"),
    ]

    def test_the_seconds_of_the_base_and_the_increment_are_read(self):
        for name, levels, tag in self.CASES:
            with self.subTest(name), es.winboard_session() as engine:
                engine.send("new", *levels)
                engine.send("force", "e2e4", "e7e5", "result 1-0")
                engine.ping()
                with open(os.path.join(engine.workdir, PGN_LOG), "rb") as log:
                    self.assertIn(b'[TimeControl "%s"]\n' % tag.encode(), log.read(), name)


if __name__ == "__main__":
    es.main()
