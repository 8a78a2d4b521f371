#!/usr/bin/env python3
"""Grows the book where games are likeliest to leave it, and measures how far
quick games stay in it.

    tools/book_tree.py grow --book-dump DUMP --out LINES.pgn [--minutes 30]
                       [--jobs 8] [--reach 0.0002] [--engine build/engine64]
                       [--checked LEAVES]
    tools/book_tree.py probe --book-dump DUMP --opponent NAME@MS [--games 40]
                       [--jobs 8]

grow walks the book from the start position twice, once for each colour the
engine may play, best first by how likely a game is to get there:
- where the engine is to move and has book moves, it goes on with each in
  proportion to how often the engine's book choice picks it;
- where the engine is to move and has none, it writes an answer: of the
  strong search's --answer-moves best moves (Debian's stockfish, to
  --answer-depth) within --answer-loss of the best, the one after which the
  opponent's likeliest reply is likeliest (below), that the engine's own
  search to depth 10 (as the book check searches every leaf) does not put
  below --floor for the engine; without one, the line ends there;
- where the opponent is to move, it takes the strong search's --multipv best
  replies (to --reply-depth) within --max-loss centipawns of the best, each
  about as likely as exp(-loss / --temperature), and mixes in the replies the
  book's own lines play there; a reply is followed while the game reaches it
  with a likelihood of at least --reach.
Only the strong search and the book's lines decide what is written: no game of
any other engine goes in. Each answer is a one-move line from the position
before it (a [FEN] tag), appended to LINES.pgn as soon as it is found, so that
a later run with the same LINES.pgn (and a dump of the book built with it)
goes on where this one stopped. With --checked, each answer's position and
the engine's depth-10 score for the side that chose it are appended to LEAVES
(a list bench/book_quality.sh takes as QUILLON_CHECKED_LEAVES).

probe plays quick games over UCI against one opponent (NAME@MS: MS
milliseconds a move; stockfish, ethereal, fairy-stockfish, glaurung, toga2),
the engine's side choosing from the book as the engine does, and prints how
many of the engine's own moves per game came from the book, as White and as
Black. A game ends where the engine has no book move; with --exits, the
position before the reply that left the book and the reply are appended to a
file.

DUMP is the output of `bookmaker --max-ply 28 --min-side-games 3 --dump` of
the book in question. Needs stockfish (apt-get install stockfish).
"""
import argparse
import heapq
import itertools
import math
import os
import random
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from book_lines_from_games import Board, Quillon, UciEngine, board_key, read_dump, san_of  # noqa: E402

STOCKFISH = "/usr/games/stockfish"
OPPONENTS = {
    "stockfish": "/usr/games/stockfish",
    "ethereal": "/usr/games/ethereal-chess",
    "fairy-stockfish": "/usr/games/fairy-stockfish",
    "glaurung": "/usr/games/glaurung",
    "toga2": "/usr/games/toga2",
}
# The engine asks its book while fewer than this many half-moves are played.
BOOK_PLY_LIMIT = 70


class Uci(UciEngine):
    """A UCI engine as a child process, with options set before its first search."""
    def __init__(self, command, options=(), cwd=None):
        super().__init__(command, depth=None, cwd=cwd)
        for name, value in options:
            self.send("setoption name %s value %s" % (name, value))
        self.send("isready")
        self.wait("readyok")


def score_of(words):
    at = words.index("score")
    kind, value = words[at + 1], int(words[at + 2])
    return value if kind == "cp" else (30000 if value > 0 else -30000)


class Strong(Uci):
    """Debian's stockfish with several principal variations."""
    def __init__(self):
        super().__init__([STOCKFISH], [("Threads", 1), ("Hash", 32)])
        self.lines = 0

    def best(self, fen, depth, lines):
        """[(centipawns for the side to move, move)], best first, from the deepest complete iteration."""
        if lines != self.lines:
            self.send("setoption name MultiPV value %d" % lines)
            self.lines = lines
        self.send("position fen " + fen)
        self.send("go depth %d" % depth)
        found = {}
        for line in self.wait("bestmove"):
            words = line.split()
            if words[:1] != ["info"] or "multipv" not in words or "pv" not in words or "bound" in line:
                continue
            number = int(words[words.index("multipv") + 1])
            level = int(words[words.index("depth") + 1])
            found[number] = (level, score_of(words), words[words.index("pv") + 1])
        if not found:
            return []
        deepest = max(level for level, _, _ in found.values())
        return sorted(((value, move) for level, value, move in found.values() if level == deepest), reverse=True)


class Own(Quillon):
    """The engine itself, alone in an empty folder so that it never answers from a book."""
    def __init__(self, engine):
        super().__init__(engine, depth=10)

    def score(self, fen):
        """Centipawns for the side to move, searched as the book check searches a leaf."""
        self.send("ucinewgame")
        self.send("isready")
        self.wait("readyok")
        self.send("position fen " + fen)
        self.send("go depth %d wtime 3600000 btime 3600000" % self.depth)
        value = None
        for line in self.wait("bestmove"):
            words = line.split()
            if words[:1] == ["info"] and "score" in words:
                value = score_of(words)
        return value


def fen_at(board, ply):
    fields = board.fen().split()
    return " ".join(fields[:4] + ["0", str(ply // 2 + 1)])


def choice_shares(weights):
    """How often the engine's book choice picks each candidate of these weights:
    a first draw stands when its weight is +-2, else a second draw, and a third
    when the second lands on weight 0."""
    count = len(weights)
    not_two = sum(1 for w in weights if abs(w) != 2)
    zero = sum(1 for w in weights if w == 0)
    return [(1.0 if abs(w) == 2 else 0.0) / count
            + not_two / count * ((1.0 if w != 0 else 0.0) / count + zero / count / count) for w in weights]


def book_choices(board, book):
    """[(move, weight)] the engine may choose here from the book."""
    found = []
    for move in board.legal_moves():
        weight = book.get(board_key(board.play(move)))
        if weight is not None and (weight >= 0 if board.white else weight <= 0):
            found.append((move, weight))
    return found


def book_replies(board, book):
    """The opponent's moves here that the book's lines play (positions stored for its side)."""
    found = []
    for move in board.legal_moves():
        weight = book.get(board_key(board.play(move)))
        if weight is not None and weight != 0 and (weight > 0) == board.white:
            found.append(move)
    return found


class Grower:
    def __init__(self, args):
        self.args = args
        self.book = read_dump(args.book_dump)
        self.lock = threading.Lock()
        self.heap = []
        self.counter = itertools.count()
        self.seen = set()          # (position, engine's colour, kind) already taken up
        self.answers = {}          # position before -> answer move, this run's and earlier runs'
        self.shares = {}           # position -> {reply: likelihood} where the opponent is to move
        self.stats = {"answers": 0, "ends": 0, "replies": 0, "expected": {True: 0.0, False: 0.0}}
        self.busy = 0
        self.deadline = time.monotonic() + 60 * args.minutes
        self.out = open(args.out, "a")
        self.checked = open(args.checked, "a") if args.checked else None
        for ours_white in (True, False):
            self.push(1.0, Board(), ours_white, 0)

    def push(self, reach, board, ours_white, ply):
        heapq.heappush(self.heap, (-reach, next(self.counter), board, ours_white, ply))

    def take(self):
        with self.lock:
            while True:
                if time.monotonic() > self.deadline:
                    return None
                if self.heap and -self.heap[0][0] >= self.args.reach:
                    reach, _, board, ours_white, ply = heapq.heappop(self.heap)
                    self.busy += 1
                    return -reach, board, ours_white, ply
                if self.busy == 0:
                    return None
                self.lock.release()
                time.sleep(0.05)
                self.lock.acquire()

    def done(self):
        with self.lock:
            self.busy -= 1

    def work(self):
        strong, own = Strong(), Own(self.args.engine)
        try:
            while True:
                item = self.take()
                if item is None:
                    break
                try:
                    self.visit(strong, own, *item)
                finally:
                    self.done()
        finally:
            strong.close()
            own.close()

    def visit(self, strong, own, reach, board, ours_white, ply):
        if ply >= self.args.max_ply:
            return
        key = board_key(board)
        with self.lock:
            if (key, ours_white) in self.seen:
                return
            self.seen.add((key, ours_white))
        if board.white == ours_white:
            self.own_turn(strong, own, reach, board, ours_white, ply, key)
        else:
            self.their_turn(strong, reach, board, ours_white, ply)

    def own_turn(self, strong, own, reach, board, ours_white, ply, key):
        with self.lock:
            choices = book_choices(board, self.book)
        if not choices:
            with self.lock:
                move = self.answers.get(key)
            if move is None:
                move = self.answer(strong, own, board, ply)
            if move is None:
                with self.lock:
                    self.stats["ends"] += 1
                return
            choices = [(move, 2 if board.white else -2)]
        with self.lock:
            self.stats["expected"][ours_white] += reach
            for (move, _), share in zip(choices, choice_shares([w for _, w in choices])):
                self.push(reach * share, board.play(move), ours_white, ply + 1)

    def answer(self, strong, own, board, ply):
        fen = fen_at(board, ply)
        best = strong.best(fen, self.args.answer_depth, self.args.answer_moves)
        if not best:
            return None
        sound = [(value, move) for value, move in best if best[0][0] - value <= self.args.answer_loss]
        if len(sound) > 1:
            # Of the sound moves, those after which the opponent's likeliest
            # reply is likeliest first: a game stays longer in a line where
            # the reply is all but forced.
            sound.sort(key=lambda item: -max(self.reply_shares(strong, board.play(item[1]), ply + 1).values(),
                                             default=0.0))
        for value, move in sound:
            after = board.play(move)
            reply_score = own.score(fen_at(after, ply + 1))
            if reply_score is None or -reply_score < self.args.floor:
                continue
            with self.lock:
                key = board_key(board)
                if key in self.answers:
                    return self.answers[key]
                self.answers[key] = move
                self.book[board_key(after)] = 2 if board.white else -2
                self.stats["answers"] += 1
                self.out.write('[FEN "%s"]\n%d.%s %s *\n' % (fen, ply // 2 + 1, "" if board.white else "..",
                                                              san_of(board, move)))
                self.out.flush()
                if self.checked:
                    self.checked.write("%s ; %d\n" % (fen_at(after, ply + 1), -reply_score))
                    self.checked.flush()
            return move
        return None

    def reply_shares(self, strong, board, ply):
        """How likely each reply of the opponent to move here is: the strong
        search's best replies within --max-loss, each about as likely as
        exp(-loss / --temperature)."""
        key = board_key(board)
        with self.lock:
            if key in self.shares:
                return self.shares[key]
        scored = strong.best(fen_at(board, ply), self.args.reply_depth, self.args.multipv)
        shares = {}
        if scored:
            top = scored[0][0]
            likely = {move: math.exp(-(top - value) / self.args.temperature)
                      for value, move in scored if top - value <= self.args.max_loss}
            total = sum(likely.values())
            shares = {move: weight / total for move, weight in likely.items()}
        with self.lock:
            self.shares[key] = shares
            self.stats["replies"] += 1
        return shares

    def their_turn(self, strong, reach, board, ours_white, ply):
        shares = self.reply_shares(strong, board, ply)
        if not shares:
            return
        with self.lock:
            theory = book_replies(board, self.book)
        if theory:
            mix = self.args.theory_share
            shares = {move: share * (1 - mix) for move, share in shares.items()}
            for move in theory:
                shares[move] = shares.get(move, 0.0) + mix / len(theory)
        with self.lock:
            for move, share in shares.items():
                if reach * share >= self.args.reach:
                    self.push(reach * share, board.play(move), ours_white, ply + 1)

    def report(self):
        with self.lock:
            top = -self.heap[0][0] if self.heap else 0.0
            print("%s answers %d, ends %d, replies searched %d, queued %d (top %.5f); expected own book moves "
                  "as White %.2f, as Black %.2f" % (time.strftime("%H:%M:%S"), self.stats["answers"],
                                                   self.stats["ends"], self.stats["replies"], len(self.heap), top,
                                                   self.stats["expected"][True], self.stats["expected"][False]),
                  flush=True)


def grow(args):
    grower = Grower(args)
    threads = [threading.Thread(target=grower.work) for _ in range(args.jobs)]
    for thread in threads:
        thread.start()
    while any(thread.is_alive() for thread in threads):
        for thread in threads:
            thread.join(timeout=60 / len(threads))
        grower.report()
    grower.out.close()


def probe(args):
    name, _, ms = args.opponent.partition("@")
    book = read_dump(args.book_dump)
    counts = {True: [], False: []}
    lock = threading.Lock()
    exits = open(args.exits, "a") if args.exits else None
    games = iter(range(args.games))

    def work():
        opponent = Uci([OPPONENTS[name]], [("Hash", 16)])
        rng = random.Random()
        while True:
            with lock:
                number = next(games, None)
            if number is None:
                break
            ours_white = number % 2 == 0
            board, moves, own_moves, before = Board(), [], 0, None
            opponent.send("ucinewgame")
            while len(moves) < BOOK_PLY_LIMIT:
                if board.white == ours_white:
                    choices = book_choices(board, book)
                    if not choices:
                        if exits and before is not None:
                            with lock:
                                exits.write("%s ; %s\n" % (fen_at(before, len(moves) - 1), moves[-1]))
                        break
                    shares = choice_shares([w for _, w in choices])
                    move = rng.choices([m for m, _ in choices], weights=shares)[0]
                    own_moves += 1
                else:
                    before = board
                    opponent.send("position startpos moves " + " ".join(moves))
                    opponent.send("go movetime %s" % ms)
                    move = opponent.wait("bestmove")[-1].split()[1]
                    if move == "(none)":
                        break
                board = board.play(move)
                moves.append(move)
            with lock:
                counts[ours_white].append(own_moves)
        opponent.close()

    threads = [threading.Thread(target=work) for _ in range(args.jobs)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    both = counts[True] + counts[False]
    mean = lambda values: sum(values) / len(values) if values else 0.0  # noqa: E731
    print("%s: %d games, own book moves per game %.2f (as White %.2f, as Black %.2f)"
          % (args.opponent, len(both), mean(both), mean(counts[True]), mean(counts[False])))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    grow_args = sub.add_parser("grow")
    grow_args.add_argument("--book-dump", required=True)
    grow_args.add_argument("--out", required=True)
    grow_args.add_argument("--engine", default=os.path.join(os.path.dirname(__file__), "..", "build", "engine64"))
    grow_args.add_argument("--checked", help="append each answer's position and the engine's score for it here")
    grow_args.add_argument("--minutes", type=float, default=30)
    grow_args.add_argument("--jobs", type=int, default=8)
    grow_args.add_argument("--reach", type=float, default=0.0002)
    grow_args.add_argument("--reply-depth", type=int, default=10)
    grow_args.add_argument("--multipv", type=int, default=6)
    grow_args.add_argument("--max-loss", type=int, default=80)
    grow_args.add_argument("--temperature", type=float, default=35)
    grow_args.add_argument("--theory-share", type=float, default=0.25)
    grow_args.add_argument("--answer-depth", type=int, default=13)
    grow_args.add_argument("--answer-loss", type=int, default=25)
    grow_args.add_argument("--answer-moves", type=int, default=3)
    grow_args.add_argument("--floor", type=int, default=-30)
    grow_args.add_argument("--max-ply", type=int, default=BOOK_PLY_LIMIT)
    probe_args = sub.add_parser("probe")
    probe_args.add_argument("--book-dump", required=True)
    probe_args.add_argument("--opponent", required=True)
    probe_args.add_argument("--games", type=int, default=40)
    probe_args.add_argument("--jobs", type=int, default=8)
    probe_args.add_argument("--exits", help="append the position before each reply that left the book, and the reply")
    args = parser.parse_args()
    if args.command == "grow":
        grow(args)
    else:
        probe(args)


if __name__ == "__main__":
    main()
