#!/usr/bin/env python3
"""Turns the engine's games into answer lines for its book: where a game left
the book on the engine's own turn, the line goes on with the moves the game
went on with, for as long as each of the engine's moves is sound.

    tools/book_lines_from_games.py --book-dump DUMP --out LINES.pgn
                                   [--player Quillon] [--last-ply 30]
                                   [--depth 14] [--loss 40] [--floor -40]
                                   [--jobs 3] [--engine build/engine64]
                                   [--own-depth 10] GAMES.pgn...

DUMP is the output of `bookmaker --dump` for the book the games were played
with (or for the current lines: then only exits the current lines still have
are used). A move of the engine is kept when Debian's stockfish, searching the
position before it to DEPTH, finds it at most LOSS centipawns worse than its
own best move and not below FLOOR for the engine; the line stops before the
first move that is not, and always ends with an engine move. With --engine,
that first unsound move is replaced, where possible, by the sound move the
engine likes best: of the four sound moves the strong search scores highest,
the one after which the engine's own search to OWN_DEPTH scores best for it,
if that is not below FLOOR either; the line then ends with it.

Each engine move is written as a one-move line from the position before it
(a [FEN] tag), so that the book stores only the positions the engine steers
into: the opponent's moves of these games are answered, never chosen.
Needs stockfish (apt-get install stockfish).
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "protocol"))
from move_rules import Board, square  # noqa: E402

STOCKFISH = "/usr/games/stockfish"


def board_key(board):
    return board.fen().split()[0] + " " + ("w" if board.white else "b")


def read_dump(path):
    """Board and side of every stored position -> its weight."""
    book = {}
    for line in open(path):
        fields = line.split(" ; ")[0].split()
        if len(fields) >= 5:
            book[fields[3] + " " + fields[4]] = int(fields[0])
    return book


def san_move(board, san):
    """The coordinate move a SAN text names, or None."""
    san = re.sub(r"[+#!?]+$", "", san)
    legal = board.legal_moves()
    if san in ("O-O", "O-O-O"):
        rank = "1" if board.white else "8"
        move = ("e%sg%s" if san == "O-O" else "e%sc%s") % (rank, rank)
        return move if move in legal else None
    promotion = ""
    if "=" in san:
        san, promotion = san.split("=", 1)
        promotion = promotion[:1].lower()
    piece = san[0] if san[0] in "KQRBN" else "P"
    body = (san[1:] if piece != "P" else san).replace("x", "")
    target, hint = body[-2:], body[:-2]
    found = []
    for move in legal:
        if move[2:4] != target or board.squares.get(square(move[:2])).upper() != piece:
            continue
        if len(move) > 4 and move[4] != (promotion or "q"):
            continue
        if all(c in move[:2] for c in hint):
            found.append(move)
    return found[0] if len(found) == 1 else None


def has_choice(board, book):
    """Whether the engine, to move here, has a book move it may choose."""
    for move in board.legal_moves():
        weight = book.get(board_key(board.play(move)))
        if weight is not None and (weight >= 0 if board.white else weight <= 0):
            return True
    return False


def games(paths, player):
    for path in paths:
        text = open(path, errors="replace").read()
        for game in re.split(r"\n(?=\[Event )", text):
            white = re.search(r'\[White "([^"]*)"\]', game)
            black = re.search(r'\[Black "([^"]*)"\]', game)
            if not white or not black or (player in white.group(1)) == (player in black.group(1)):
                continue
            movetext = re.sub(r"\{[^}]*\}", " ", game[game.rfind("]") + 1:])
            tokens = [t for t in movetext.split() if re.match(r"[A-Za-z]", t)]
            yield player in white.group(1), tokens


def exit_and_after(ours_white, tokens, book, last_ply):
    """The engine's moves from where the game left the book, each as
    (FEN before it, SAN, coordinate move), up to last_ply, with the positions
    in between as played."""
    board = Board()
    boards = []
    for ply, san in enumerate(tokens):
        move = san_move(board, san)
        if move is None:
            return []
        boards.append((board, san, move))
        board = board.play(move)
    start = None
    for ply, (before, _, _) in enumerate(boards):
        if (ply % 2 == 0) == ours_white and not has_choice(before, book):
            start = ply
            break
    if start is None:
        return []
    return [(fen_of(before, ply), san, move) for ply, (before, san, move) in enumerate(boards)
            if start <= ply < last_ply and (ply % 2 == 0) == ours_white]


def fen_of(board, ply):
    fields = board.fen().split()
    return " ".join(fields[:4] + ["0", str(ply // 2 + 1)])


def last_score(lines, skip_bounds):
    """Centipawns for the side to move in a search's last score line (mates as +-10000)."""
    value = None
    for line in lines:
        found = re.search(r" score (cp|mate) (-?\d+)", line)
        if found and not (skip_bounds and "bound" in line):
            number = int(found.group(2))
            value = number if found.group(1) == "cp" else (10000 if number > 0 else -10000)
    return value


class UciEngine:
    """A UCI engine as a child process, searching to a fixed depth."""
    def __init__(self, command, depth, cwd=None):
        self.depth = depth
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, cwd=cwd)
        self.send("uci")
        self.wait("uciok")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait(self, prefix):
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("engine ended")
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def close(self):
        self.send("quit")
        self.process.wait()


class Stockfish(UciEngine):
    def __init__(self, depth):
        super().__init__([STOCKFISH], depth)
        self.send("setoption name Hash value 64")
        self.send("isready")
        self.wait("readyok")

    def score(self, fen, move=None):
        """Centipawns for the side to move, or for the move when one is given."""
        self.send("position fen " + fen)
        self.send("go depth %d%s" % (self.depth, " searchmoves " + move if move else ""))
        return last_score(self.wait("bestmove"), skip_bounds=True)


class Quillon(UciEngine):
    """The engine itself, for a deeper search than the game's."""
    def __init__(self, engine, depth):
        # A copy of the program alone in an empty directory: the engine reads
        # its book from the working directory or else from beside its program,
        # and neither has one here, so that the search always runs.
        self.directory = tempfile.TemporaryDirectory()
        program = shutil.copy(engine, self.directory.name)
        super().__init__([program], depth, cwd=self.directory.name)

    def score(self, fen):
        """Centipawns for the side to move."""
        self.send("ucinewgame")
        self.send("position fen " + fen)
        # Clock times so that the depth, not the time budget, ends the search.
        self.send("go depth %d wtime 3600000 btime 3600000" % self.depth)
        return last_score(self.wait("bestmove"), skip_bounds=False)

    def close(self):
        super().close()
        self.directory.cleanup()


def in_parallel(items, jobs, work):
    """work(chunk) for jobs interleaved chunks of the sorted items at once; the results joined."""
    items = sorted(items)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        return [result for results in pool.map(work, [items[k::jobs] for k in range(jobs)]) for result in results]


def sound_prefix(line, sound):
    """How many of the line's moves from its start are sound."""
    count = 0
    while count < len(line) and (line[count][0], line[count][2]) in sound:
        count += 1
    return count


def own_choices(fens, engine, args):
    """For each FEN, the sound move the engine likes best: among the moves the
    strong search finds sound, the four it scores highest, the one after which
    the engine's own search to --own-depth scores best, if not below the floor."""
    def work(chunk):
        strong = Stockfish(args.depth)
        quillon = Quillon(engine, args.own_depth)
        found = []
        for fen in chunk:
            board = Board(fen)
            best = strong.score(fen)
            if best is None:
                continue
            scored = [(strong.score(fen, move), move) for move in board.legal_moves()]
            sound = sorted(((value, move) for value, move in scored
                            if value is not None and best - value <= args.loss and value >= args.floor), reverse=True)
            own = []
            for _, move in sound[:4]:
                after = board.play(move)
                value = quillon.score(fen_of(after, 0))
                if value is not None and -value >= args.floor:
                    own.append((-value, move))
            if own:
                found.append((fen, max(own)[1]))
        strong.close()
        quillon.close()
        return found

    return dict(in_parallel(fens, args.jobs, work))


def san_of(board, move):
    """SAN of a legal coordinate move, without check marks."""
    piece = board.squares.get(square(move[:2])).upper()
    capture = square(move[2:4]) in board.squares or (piece == "P" and move[0] != move[2])
    if piece == "K" and abs(ord(move[2]) - ord(move[0])) == 2:
        return "O-O" if move[2] == "g" else "O-O-O"
    if piece == "P":
        text = (move[0] + "x" if capture else "") + move[2:4]
        return text + ("=" + move[4].upper() if len(move) > 4 else "")
    rivals = [m for m in board.legal_moves() if m[2:4] == move[2:4] and m != move
              and board.squares.get(square(m[:2])).upper() == piece]
    hint = ""
    if rivals:
        if all(m[0] != move[0] for m in rivals):
            hint = move[0]
        elif all(m[1] != move[1] for m in rivals):
            hint = move[1]
        else:
            hint = move[:2]
    return piece + hint + ("x" if capture else "") + move[2:4]


def check_moves(pairs, depth, loss, floor, jobs):
    """The (FEN, move) pairs whose move is sound."""
    def work(chunk):
        engine = Stockfish(depth)
        sound = []
        for fen, move in chunk:
            best = engine.score(fen)
            mine = engine.score(fen, move)
            if best is not None and mine is not None and best - mine <= loss and mine >= floor:
                sound.append((fen, move))
        engine.close()
        return sound

    return set(in_parallel(pairs, jobs, work))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--book-dump", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--player", default="Quillon")
    parser.add_argument("--last-ply", type=int, default=30, help="plies of the game the lines may reach")
    parser.add_argument("--depth", type=int, default=14)
    parser.add_argument("--loss", type=int, default=40)
    parser.add_argument("--floor", type=int, default=-40)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--engine", help="engine64: where a game's move is not sound, the sound move the "
                                         "engine's own search likes best takes its place and ends the line")
    parser.add_argument("--own-depth", type=int, default=10)
    parser.add_argument("games", nargs="+")
    args = parser.parse_args()

    book = read_dump(args.book_dump)
    lines = [line for ours_white, tokens in games(args.games, args.player)
             for line in [exit_and_after(ours_white, tokens, book, args.last_ply)] if line]
    pairs = {(fen, move) for line in lines for fen, _, move in line}
    sound = check_moves(pairs, args.depth, args.loss, args.floor, args.jobs)
    print("%d of %d engine moves judged sound" % (len(sound), len(pairs)))
    if args.engine:
        failed = {}
        for line in lines:
            count = sound_prefix(line, sound)
            if count < len(line):
                failed[line[count][0]] = line
        chosen = own_choices(failed, os.path.abspath(args.engine), args)
        good = set(chosen.items())
        print("%d of %d positions given a sound move the engine likes" % (len(good), len(failed)))
        for line in lines:
            count = sound_prefix(line, sound)
            if count < len(line) and (line[count][0], chosen.get(line[count][0])) in good:
                fen = line[count][0]
                move = chosen[fen]
                line[count:] = [(fen, san_of(Board(fen), move), move)]
                sound.add((fen, move))
    written = moves = 0
    stored = set()
    with open(args.out, "w") as out:
        for line in lines:
            count = sound_prefix(line, sound)
            for fen, san, move in line[:count]:
                if (fen, move) in stored:
                    continue
                stored.add((fen, move))
                number = fen.split()[5]
                text = ("%s. %s" if fen.split()[1] == "w" else "%s... %s") % (number, san)
                out.write('[FEN "%s"]\n%s *\n' % (fen, text))
                moves += 1
            written += count > 0
    print("%d games left the book on the engine's turn; %d lines kept, %d engine moves written to %s"
          % (len(lines), written, moves, args.out))


if __name__ == "__main__":
    main()
