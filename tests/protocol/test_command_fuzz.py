"""A bounded command fuzzer for both protocols, through the real program.

Each sequence starts a fresh program and sends it the real vocabulary with
random arguments at random moments (while it thinks, ponders, analyses or has
just moved), keeping a model of the game so that every move the program
prints can be checked. After each sequence: the program is alive and answers
ping/isready within 3 s (times the program's time scale, see
engine_session), every move it printed was legal, every UCI go got
exactly one bestmove, every WinBoard search that should have moved did, it
exits 0 on quit, and (under the ThreadSanitizer build) no race was reported.

The suite runs a short fixed-seed run and the fixed sequences of faults once
found; a longer run:
    python3 test_command_fuzz.py --engine build/engine64 --sequences 200 --seed 5
"""
import os
import queue
import random
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import engine_session as es
import move_rules

# Windows for the release build; each sequence stretches them by the time
# scale of the program under test.
ANSWER_SECONDS = 3.0     # ping/isready must be answered within this
MOVE_SECONDS = 40.0      # a search that must move does so within this

FENS = [
    move_rules.START,
    "2r2rk1/pp1nbppp/2p1pn2/q7/2PP4/2N1PN2/PP1BQPPP/R4RK1 w - - 3 12",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",   # mate in one
    "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",                                       # a pawn ending
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",  # castling both ways
    "8/P7/8/8/8/8/6k1/4K3 w - - 0 1",                                        # a promotion
]
OPTIONS = {"sequences": 3, "seed": 12}


class Output:
    """The program's lines as they arrive, taken in order by the checks."""

    def __init__(self, engine):
        self.engine = engine

    def next(self, deadline):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return None
        try:
            raw = self.engine.lines.get(timeout=remaining)
        except queue.Empty:
            return None
        if raw is None:
            raise AssertionError("the program ended its output")
        self.engine.transcript.append(raw)
        return raw.decode(errors="replace").rstrip("\r\n")

    def drain(self):
        lines = []
        while True:
            try:
                raw = self.engine.lines.get_nowait()
            except queue.Empty:
                return lines
            if raw is None:
                raise AssertionError("the program ended its output")
            self.engine.transcript.append(raw)
            lines.append(raw.decode(errors="replace").rstrip("\r\n"))


class Sequence:
    """One program, one sequence of commands, with the common checks."""

    def __init__(self, test, rng, seed_text):
        self.test = test
        self.rng = rng
        self.seed_text = seed_text
        self.engine = es.EngineSession()
        self.output = Output(self.engine)
        self.sent = []
        self.answer_seconds = ANSWER_SECONDS * self.engine.time_scale
        self.move_seconds = MOVE_SECONDS * self.engine.time_scale

    def fail(self, message):
        tail = "\n".join(self.sent[-40:])
        raise AssertionError("%s (%s)\nlast commands:\n%s\noutput:\n%s" % (
            message, self.seed_text, tail, b"".join(self.engine.transcript[-40:]).decode(errors="replace")))

    def send(self, *lines):
        self.sent.extend(lines)
        self.engine.send(*lines)

    def pause(self, longest=0.15):
        time.sleep(self.rng.random() * longest)

    def finish(self, liveness):
        liveness()
        self.send("quit")
        try:
            status = self.engine.wait_exit(timeout=10.0)
        except Exception:
            self.fail("no exit within %.0f s of quit" % (10.0 * self.engine.time_scale))
        if status != 0:
            self.fail("exit status %s after quit" % status)
        self.engine.close()   # fails on a race report


# ---------------------------------------------------------------- UCI

def random_position(rng):
    """A position command and the board it gives (illegal tokens are skipped)."""
    fen = rng.choice(FENS)
    board = move_rules.Board(fen)
    head = "position startpos" if fen == move_rules.START and rng.random() < 0.5 else "position fen " + fen
    tokens = []
    for _ in range(rng.randint(0, 6)):
        legal = board.legal_moves()
        if rng.random() < 0.15:
            tokens.append(rng.choice(["e9e4", "zz", "a7a8q", "0000"]))
            if tokens[-1] in legal:
                board = board.play(tokens[-1])
            continue
        if not legal:
            break
        tokens.append(rng.choice(legal))
        board = board.play(tokens[-1])
    return (head + (" moves " + " ".join(tokens) if tokens else "")), board


def random_go(rng):
    kind = rng.choice(["depth", "nodes", "movetime", "clock", "infinite", "ponder"])
    if kind == "depth":
        return kind, "go depth %d" % rng.randint(1, 7)
    if kind == "nodes":
        return kind, "go nodes %d" % rng.randint(1000, 60000)
    if kind == "movetime":
        return kind, "go movetime %d" % rng.randint(20, 300)
    clock = "wtime %d btime %d" % (rng.randint(100, 4000), rng.randint(100, 4000))
    if rng.random() < 0.3:
        clock += " winc %d binc %d" % (rng.randint(0, 200), rng.randint(0, 200))
    if rng.random() < 0.3:
        clock += " movestogo %d" % rng.randint(1, 30)
    if kind == "infinite":
        return kind, "go infinite"
    if kind == "ponder":
        return kind, "go ponder " + clock
    return kind, "go " + clock


class UciSequence(Sequence):
    def __init__(self, test, rng, seed_text):
        super().__init__(test, rng, seed_text)
        self.bestmoves = []
        self.readies_sent = self.readies_seen = 0
        self.send("uci")
        self.wait_for(lambda t: t == "uciok", self.answer_seconds)

    def send(self, *lines):
        self.readies_sent += sum("isready" in line for line in lines)
        super().send(*lines)

    def wait_for(self, predicate, seconds):
        deadline = time.monotonic() + seconds
        while True:
            line = self.output.next(deadline)
            if line is None:
                self.fail("no answer within %.1f s" % seconds)
            self.note(line)
            if predicate(line):
                return

    def note(self, line):
        if line.startswith("bestmove"):
            self.bestmoves.append(line)
        elif line == "readyok":
            self.readies_seen += 1

    def ready(self):
        """isready, and everything printed before its own readyok."""
        self.send("isready")
        self.wait_for(lambda t: self.readies_seen == self.readies_sent, self.answer_seconds)

    def check_bestmove(self, line, boards):
        words = line.split()
        if len(words) < 2:
            self.fail("bestmove without a move: %r" % line)
        move = words[1]
        ponder = words[3] if len(words) >= 4 and words[2] == "ponder" else None
        for board in boards:
            legal = board.legal_moves()
            if move == "0000" and not legal:
                return
            if move in legal and (ponder is None or ponder in board.play(move).legal_moves()):
                return
        self.fail("illegal bestmove or ponder move %r; positions: %s" % (line, [b.fen() for b in boards]))

    def search_round(self):
        """position, go, commands while it runs, and the one bestmove it owes."""
        position, board = random_position(self.rng)
        kind, go = random_go(self.rng)
        self.send(position, go)
        stopped = False
        hit = False
        for _ in range(self.rng.randint(0, 4)):
            self.pause(0.2)
            extra = self.rng.choice(["isready", "hash", "clear", "ponderhit", "stop", "junk"])
            if extra == "hash":
                self.send("setoption name Hash value %d" % self.rng.choice([0, 2, 3, 4, 16, 64, 128, 500]))
            elif extra == "clear":
                self.send("setoption name Clear Hash")
            elif extra == "ponderhit":
                if kind == "ponder" and not stopped:
                    hit = True
                    self.send("ponderhit")
            elif extra == "stop":
                stopped = True
                self.send("stop")
            elif extra == "junk":
                self.send(self.rng.choice(["ucinewgame", "debug on", "register later", "xboard", "", "go"[:1]]))
            else:
                self.send("isready")
        if kind in ("infinite", "ponder") and not stopped and not hit:
            self.pause(0.3)
            self.send("stop")
        before = len(self.bestmoves)
        self.wait_for(lambda t: len(self.bestmoves) > before, self.move_seconds)
        self.ready()   # a second bestmove would come before this answer
        if len(self.bestmoves) != before + 1:
            self.fail("%d bestmove lines for one go" % (len(self.bestmoves) - before))
        self.check_bestmove(self.bestmoves[-1], [board])

    def chaos_round(self):
        """Anything in any order; each go right behind a position."""
        boards = []
        gos = 0
        before = len(self.bestmoves)
        for _ in range(self.rng.randint(3, 12)):
            choice = self.rng.choice(["go", "go", "stop", "isready", "hash", "clear", "position"])
            if choice == "go":
                position, board = random_position(self.rng)
                boards.append(board)
                gos += 1
                self.send(position, random_go(self.rng)[1])
            elif choice == "position":
                position, board = random_position(self.rng)
                boards.append(board)
                self.send(position)
            elif choice == "hash":
                self.send("setoption name Hash value %d" % self.rng.choice([3, 4, 64, 128]))
            elif choice == "clear":
                self.send("setoption name Clear Hash")
            else:
                self.send(choice)
            self.pause(0.1)
        self.send("stop")
        self.ready()
        self.pause(0.3)
        self.ready()
        for line in self.bestmoves[before:]:
            self.check_bestmove(line, boards)
        # Searches that a later position or go replaced answer nothing, but
        # never more than once each (a "stop" answers for a pending ponder
        # or infinite search on whatever position is set by then).
        if len(self.bestmoves) - before > gos:
            self.fail("more bestmove lines than go commands")

    def run(self, rounds):
        for _ in range(rounds):
            if self.rng.random() < 0.75:
                self.search_round()
            else:
                self.chaos_round()
        self.finish(self.ready)


# ---------------------------------------------------------------- WinBoard

RESULT_LINES = ("1-0 {", "0-1 {", "1/2-1/2 {")


class WinboardSequence(Sequence):
    """The model: the game's boards, the side the engine plays (None in force
    mode and analysis), whether it owes a move, and whether the game is over."""

    def __init__(self, test, rng, seed_text):
        super().__init__(test, rng, seed_text)
        self.pings = 0
        self.history = [move_rules.Board()]
        self.engine_side = False
        self.thinking = self.analyzing = self.over = False
        self.send("xboard", "protover 2")
        self.sync()
        self.new_game()

    def new_game(self):
        if getattr(self, "analyzing", False):
            self.send("force")   # "new" leaves analysis mode on
        self.send("new", self.rng.choice(["hard", "easy"]), self.rng.choice(["post", "nopost"]),
                  "sd %d" % self.rng.randint(1, 6), "level 0 %d 0" % self.rng.randint(1, 3),
                  "time %d" % self.rng.randint(100, 600), "otim %d" % self.rng.randint(100, 600))
        self.history = [move_rules.Board()]
        self.engine_side = False   # the engine plays Black: White is True
        self.thinking = False
        self.analyzing = False
        self.over = False
        self.sync()

    @property
    def board(self):
        return self.history[-1]

    def take(self, line):
        """One line of output, checked against the model."""
        if line.startswith("move "):
            if self.over or self.analyzing or self.engine_side != self.board.white:
                self.fail("a move the engine does not owe: %r" % line)
            move = move_rules.winboard_move(self.board, line[5:])
            if move is None:
                self.fail("illegal move %r in %s" % (line, self.board.fen()))
            self.history.append(self.board.play(move))
            self.thinking = False
            self.moved += 1
        elif line.startswith(RESULT_LINES) or line == "resign":
            self.over = True
            self.thinking = False

    def sync(self, hurried=False):
        """ping and read to its pong: everything the command before it caused
        has been printed by then."""
        self.pings += 1
        owed = self.thinking and not self.over
        self.moved = 0
        self.send("ping %d" % self.pings)
        pong = "pong %d" % self.pings
        deadline = time.monotonic() + self.answer_seconds
        while True:
            line = self.output.next(deadline)
            if line is None:
                self.fail("no pong within %.1f s" % self.answer_seconds)
            if line == pong:
                break
            self.take(line)
        # ping hurries a search that owes a move: it moves before the pong.
        if hurried and owed and not self.over and self.moved != 1:
            self.fail("%d moves before the pong of a hurried search" % self.moved)

    def wait_for_move(self):
        self.moved = 0
        deadline = time.monotonic() + self.move_seconds
        while self.thinking and not self.over:
            line = self.output.next(deadline)
            if line is None:
                self.fail("a search that should move did not within %.0f s" % self.move_seconds)
            self.take(line)

    def take_back(self, plies):
        # Every search is discarded first; the game goes back.
        self.thinking = False
        del self.history[max(1, len(self.history) - plies):]

    def play(self, move):
        self.send(move)
        self.history.append(self.board.play(move))
        self.thinking = not self.analyzing and self.engine_side == self.board.white

    def user_move(self):
        legal = self.board.legal_moves()
        if not legal:
            return
        move = self.rng.choice(legal)
        self.send(move)
        self.history.append(self.board.play(move))
        self.thinking = not self.analyzing and self.engine_side == self.board.white
        if not self.board.legal_moves():
            self.thinking = False   # mate or stalemate: the engine announces it
            self.sync()

    def step(self):
        r = self.rng.random()
        idle = not self.thinking
        if self.over:
            self.new_game()
        elif idle and r < 0.35:
            self.user_move()
        elif idle and r < 0.45 and not self.analyzing:
            self.send("go")
            self.engine_side = self.board.white
            self.thinking = bool(self.board.legal_moves())
            self.sync(hurried=True) if self.rng.random() < 0.3 else None
        elif r < 0.55:
            self.send(self.rng.choice(["?", "evaluate", ".", "post", "nopost", "hard", "easy", "draw",
                                       "time %d" % self.rng.randint(50, 600), "otim 300",
                                       "sd %d" % self.rng.randint(1, 6), "accepted ping", "name Fuzz"]))
        elif r < 0.62:
            self.send("force")
            self.sync()
            self.engine_side, self.thinking, self.analyzing = None, False, False
        elif r < 0.70:
            command, plies = self.rng.choice([("undo", 1), ("remove", 2)])
            self.send(command)
            self.sync()
            self.take_back(plies)
        elif r < 0.74:
            self.send("setboard " + self.rng.choice(FENS))
            fen = self.sent[-1][len("setboard "):]
            self.sync()
            self.history = [move_rules.Board(fen)]
            self.thinking = False
        elif r < 0.78 and not self.analyzing:
            self.send("analyze")
            self.sync()
            self.engine_side, self.thinking, self.analyzing = None, False, True
        elif r < 0.82:
            self.send("result %s {fuzz}" % self.rng.choice(["1-0", "0-1", "1/2-1/2", "*"]))
            self.sync()
            self.over = True
        elif r < 0.90:
            self.sync(hurried=True)
        elif self.thinking:
            self.wait_for_move()
        self.pause()

    def run(self, steps):
        for _ in range(steps):
            self.step()
        self.finish(lambda: self.sync(hurried=True))


# ---------------------------------------------------------------- the runs

def fixed_uci(test, name, commands_per_round, rounds, answers_per_round):
    """Rounds of UCI commands sent at once, each owing answers_per_round
    bestmove lines (a number, or a range when a later command may replace a
    search before it answers); "@" pauses 0.1 s."""
    least, most = answers_per_round if isinstance(answers_per_round, tuple) else (answers_per_round,) * 2
    sequence = UciSequence(test, random.Random(1), "fixed: " + name)
    for round_ in range(rounds):
        before = len(sequence.bestmoves)
        for command in commands_per_round(round_):
            if command == "@":
                time.sleep(0.1)
            else:
                sequence.send(command)
        if least:
            sequence.wait_for(lambda t: len(sequence.bestmoves) >= before + least, sequence.move_seconds)
        sequence.ready()
        if not least <= len(sequence.bestmoves) - before <= most:
            sequence.fail("round %d: %d bestmove lines, %s owed" % (
                round_, len(sequence.bestmoves) - before, answers_per_round))
    sequence.finish(sequence.ready)


class FixedSequences(unittest.TestCase):
    """The faults once found, each as the commands that showed it."""

    def test_table_resized_while_a_search_probes_it(self):
        fixed_uci(self, "resize", lambda r: ["position startpos", "go depth 12",
                                             "setoption name Hash value %d" % (4 if r % 2 else 128), "stop"],
                  rounds=20, answers_per_round=1)

    def test_table_cleared_under_a_running_search(self):
        fixed_uci(self, "clear", lambda r: ["position startpos moves d2d4", "go infinite", "@",
                                            "setoption name Clear Hash", "stop"], rounds=6, answers_per_round=1)

    def test_go_right_behind_bestmove_without_a_position(self):
        sequence = UciSequence(self, random.Random(1), "fixed: go behind bestmove")
        board = move_rules.Board()
        sequence.send("position startpos", "go depth 3")
        for round_ in range(12):
            before = len(sequence.bestmoves)
            sequence.wait_for(lambda t: len(sequence.bestmoves) > before, sequence.move_seconds)
            sequence.send("go depth 3")   # at once: the thread may not be idle yet
            sequence.check_bestmove(sequence.bestmoves[-1], [board])
            board = board.play(sequence.bestmoves[-1].split()[1])   # the search played it
        sequence.wait_for(lambda t: len(sequence.bestmoves) > 12, sequence.move_seconds)
        sequence.finish(sequence.ready)

    def test_evaluate_as_soon_as_the_move_arrives(self):
        for first in ("g2g3", "e2e4", "b1c3"):
            sequence = WinboardSequence(self, random.Random(1), "fixed: evaluate behind move")
            sequence.send("new", "easy", "sd 3", first)
            deadline = time.monotonic() + sequence.move_seconds
            while True:
                line = sequence.output.next(deadline)
                if line is None or line.startswith("move "):
                    break
            sequence.send("evaluate")
            sequence.finish(sequence.sync)

    def test_result_while_the_engine_thinks(self):
        sequence = WinboardSequence(self, random.Random(1), "fixed: result while thinking")
        for result in ("1-0", "0-1", "1/2-1/2"):
            sequence.send("new", "force", "h2h3", "h7h6", "level 0 5 0", "time 30000", "go",
                          "result %s {flag}" % result)
            sequence.sync()
            if sequence.moved:
                sequence.fail("the engine moved after result")
        sequence.finish(sequence.sync)

    def test_commands_that_read_the_game_during_a_search(self):
        # UCI go during a ponder-hit search; WinBoard go right after force,
        # and undo/remove while the engine thinks.
        fixed_uci(self, "go during ponder hit", lambda r: [
            "position startpos moves e2e4 e7e5", "go ponder wtime 2000 btime 2000", "ponderhit",
            "go wtime 2000 btime 2000", "@", "stop"], rounds=4, answers_per_round=(1, 2))
        sequence = WinboardSequence(self, random.Random(1), "fixed: go behind force, take-backs")
        for command in ("go", "undo", "remove", "go"):
            sequence.new_game()
            sequence.send("level 0 1 0", "time 500")
            sequence.play("b1c3")   # out of the book: the engine really thinks
            if command == "go":
                sequence.send("force")
                sequence.sync()
                sequence.engine_side, sequence.thinking = None, False
                sequence.send("go")
                sequence.engine_side, sequence.thinking = sequence.board.white, True
                sequence.sync(hurried=True)
            else:
                sequence.send(command)
                sequence.sync()
                sequence.take_back(1 if command == "undo" else 2)
        sequence.finish(sequence.sync)

    def test_reset_while_the_thread_wakes(self):
        fixed_uci(self, "reset while waking", lambda r: [
            "position startpos moves e2e4", "go depth 4", "position startpos", "go depth 1"],
            rounds=10, answers_per_round=(1, 2))
        sequence = WinboardSequence(self, random.Random(1), "fixed: new while waking")
        for _ in range(10):
            sequence.send("new", "hard", "e2e4", "new")
        sequence.sync()
        sequence.finish(sequence.sync)


class RandomSequences(unittest.TestCase):
    def test_uci(self):
        for index in range(OPTIONS["sequences"]):
            seed = OPTIONS["seed"] * 1000 + index
            UciSequence(self, random.Random(seed), "uci seed %d" % seed).run(rounds=8)

    def test_winboard(self):
        for index in range(OPTIONS["sequences"]):
            seed = OPTIONS["seed"] * 1000 + index
            WinboardSequence(self, random.Random(seed), "winboard seed %d" % seed).run(steps=40)


def take_options():
    """--sequences N and --seed S, taken out before the common arguments are read."""
    for name in OPTIONS:
        flag = "--" + name
        if flag in sys.argv:
            at = sys.argv.index(flag)
            OPTIONS[name] = int(sys.argv[at + 1])
            del sys.argv[at:at + 2]


if __name__ == "__main__":
    take_options()
    es.main()
