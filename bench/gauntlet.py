#!/usr/bin/env python3
"""Plays a gauntlet of engine64 against Debian engines under xboard (no window,
under Xvfb) and prints the score with an Elo estimate and a 95% interval, and
how many of its own moves per game the engine played from its book (moves
without a search report from the first move on, as White and as Black).

    bench/gauntlet.py --games 20 --tc 0:30 --inc 0 [--engine build/engine64] [--book BOOK.qcb]
                      [--opponents phalanx,sjeng,fairymax] [--parallel]
                      [--matches N] [--keep-pgn DIR]

--parallel plays the matches against the opponents at the same time, one
xboard each; --matches N splits each opponent's games into N matches of about
equal, even length (so that each keeps the colours balanced) played at the same
time, one xboard each.

Needs xboard, xvfb and the opponents (apt-get install xboard xvfb phalanx
sjeng fairymax hoichess gnuchess; the UCI engines glaurung, toga2,
fairy-stockfish and stockfish play through polyglot). Not part of the test run: it takes as long as the games do.
"""
import argparse
import concurrent.futures
import math
import os
import re
import shutil
import signal
import subprocess
import tempfile

# xboard engines directly, UCI engines through polyglot (without a book).
POLYGLOT = "/usr/games/polyglot -noini -ec "
OPPONENTS = {
    "phalanx": "/usr/games/phalanx -l- -r0",
    "sjeng": "/usr/games/sjeng",
    "fairymax": "/usr/games/fairymax",
    "hoichess": "/usr/games/hoichess -x",
    "gnuchess": "/usr/games/gnuchess -x",
    "glaurung": POLYGLOT + "/usr/games/glaurung",
    "toga2": POLYGLOT + "/usr/games/toga2",
    "fairy-stockfish": POLYGLOT + "/usr/games/fairy-stockfish",
    "stockfish": POLYGLOT + "/usr/games/stockfish",
}
PACKAGES = {"glaurung": "glaurung polyglot", "toga2": "toga2 polyglot",
            "fairy-stockfish": "fairy-stockfish polyglot", "stockfish": "stockfish polyglot"}
DATA_FILES = ("TestBook.qcb", "KPK.qbb", "KPKP.qbb", "KPPK.qbb", "KPPKP.qbb", "KPKR.qbb", "KPKQ.qbb")


def play_match(engine, book, opponent_command, games, tc, inc, work):
    engine_dir = os.path.join(work, "quillon")
    opponent_dir = os.path.join(work, "opponent")
    os.makedirs(engine_dir)
    os.makedirs(opponent_dir)
    for name in DATA_FILES:
        path = os.path.join(os.path.dirname(engine), name)
        if name == "TestBook.qcb" and book:
            path = book
        if os.path.exists(path):
            shutil.copy(path, os.path.join(engine_dir, name))
    pgn = os.path.join(work, "games.pgn")
    # A wedged GUI or opponent must not hold the gauntlet up for ever.
    minutes, _, seconds = tc.partition(":")
    game_seconds = 2 * (60 * float(minutes or 0) + float(seconds or 0)) + 200 * float(inc)
    gui = subprocess.Popen(["xvfb-run", "-a", "/usr/games/xboard", "-noGUI", "-xexit", "-xponder", "-autoflag",
                            "-pgnExtendedInfo", "true",
                            "-fcp", engine, "-fd", engine_dir, "-scp", opponent_command, "-sd", opponent_dir,
                            "-tc", tc, "-inc", str(inc), "-mg", str(games), "-sgf", pgn],
                           cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           start_new_session=True)
    try:
        gui.wait(timeout=games * (game_seconds + 30))
    except subprocess.TimeoutExpired:
        os.killpg(gui.pid, signal.SIGKILL)
        gui.wait()
        print("  (match timed out; counting the finished games)")
    results, book = [], []
    text = open(pgn, errors="replace").read() if os.path.exists(pgn) else ""
    for game in re.split(r"\n(?=\[Event )", text):
        white = re.search(r'\[White "([^"]*)"\]', game)
        result = re.search(r'\[Result "([^"]*)"\]', game)
        if not white or not result:
            continue
        ours_white = "Quillon" in white.group(1)
        points = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}.get(result.group(1))
        if points is None:
            continue
        results.append(points if ours_white else 1.0 - points)
        book.append((ours_white, book_moves(game, 0 if ours_white else 1)))
    return results, book


def book_moves(game, parity):
    """The engine's own moves from the first on that came from its book.

    xboard's extended PGN writes {score/depth time} after every move that was
    searched and nothing after a book move.
    """
    movetext = game[game.rfind("]") + 1:]
    moves = []   # (move, has a comment)
    for token in re.findall(r"\{[^}]*\}|[^\s{}]+", movetext):
        if token.startswith("{"):
            if moves:
                moves[-1] = (moves[-1][0], True)
        elif re.match(r"[A-Za-z]", token):
            moves.append((token, False))
    count = 0
    for index in range(parity, len(moves), 2):
        if moves[index][1]:
            break
        count += 1
    return count


def elo(score):
    score = min(max(score, 1e-3), 1 - 1e-3)
    return -400.0 * math.log10(1.0 / score - 1.0)


def summary(results):
    n = len(results)
    if n == 0:
        return "no games"
    mean = sum(results) / n
    deviation = math.sqrt(sum((r - mean) ** 2 for r in results) / n) if n > 1 else 0.5
    margin = 1.96 * deviation / math.sqrt(n)
    wins = results.count(1.0)
    draws = results.count(0.5)
    return "%d games +%d =%d -%d  score %.1f%%  Elo %+.0f  [%+.0f, %+.0f]" % (
        n, wins, draws, n - wins - draws, 100 * mean, elo(mean), elo(mean - margin), elo(mean + margin))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", default=os.path.join(os.path.dirname(__file__), "..", "build", "engine64"))
    parser.add_argument("--book", help="the book to play with (default: TestBook.qcb beside the engine)")
    parser.add_argument("--games", type=int, default=10, help="games per opponent")
    parser.add_argument("--tc", default="0:30", help="xboard time control, minutes[:seconds]")
    parser.add_argument("--inc", default="0", help="increment in seconds")
    parser.add_argument("--opponents", default="phalanx,sjeng",
                        help="comma-separated; fairymax is known to wedge xboard at times")
    parser.add_argument("--parallel", action="store_true", help="play the opponents' matches at the same time")
    parser.add_argument("--matches", type=int, default=1,
                        help="split each opponent's games into this many matches played at the same time")
    parser.add_argument("--keep-pgn", help="copy each opponent's games to DIR/OPPONENT.pgn")
    args = parser.parse_args()
    engine = os.path.abspath(args.engine)
    names = []
    for name in args.opponents.split(","):
        if name not in OPPONENTS:
            parser.error("unknown opponent %s (known: %s)" % (name, ", ".join(sorted(OPPONENTS))))
        if all(os.path.exists(word) for word in OPPONENTS[name].split() if word.startswith("/")):
            names.append(name)
        else:
            print("%-9s not installed (apt-get install %s)" % (name, PACKAGES.get(name, name)))

    def split(games, parts):
        """Match lengths adding up to games, as even as possible and each even while that can be."""
        pairs, odd = divmod(games, 2)
        lengths = [2 * (pairs // parts + (1 if k < pairs % parts else 0)) for k in range(parts)]
        lengths[-1] += odd
        return [length for length in lengths if length > 0]

    jobs = [(name, games) for name in names for games in split(args.games, max(1, args.matches))]
    kept = {}

    def match(job):
        name, games = job
        work = tempfile.mkdtemp(prefix="quillon-gauntlet-")
        try:
            outcome = play_match(engine, args.book, OPPONENTS[name], games, args.tc, args.inc, work)
            if args.keep_pgn and os.path.exists(os.path.join(work, "games.pgn")):
                kept.setdefault(name, []).append(open(os.path.join(work, "games.pgn"), errors="replace").read())
            return outcome
        finally:
            shutil.rmtree(work, ignore_errors=True)

    everything, all_book = [], []
    workers = len(jobs) if args.parallel else max(1, args.matches)
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        outcomes = list(pool.map(match, jobs))
    for name in names:
        results, book = [], []
        for (job_name, _), (job_results, job_book) in zip(jobs, outcomes):
            if job_name == name:
                results += job_results
                book += job_book
        everything += results
        all_book += book
        print("%-9s %s" % (name, summary(results)), flush=True)
        print("%-9s %s" % ("", book_summary(book)), flush=True)
    print("%-9s %s" % ("all", summary(everything)))
    print("%-9s %s" % ("", book_summary(all_book)))
    if args.keep_pgn:
        os.makedirs(args.keep_pgn, exist_ok=True)
        for name, texts in kept.items():
            with open(os.path.join(args.keep_pgn, name + ".pgn"), "w") as file:
                file.write("\n".join(text.rstrip("\n") + "\n" for text in texts))


def book_summary(book):
    if not book:
        return "book: no games"
    counts = sorted(count for _, count in book)
    white = [count for ours_white, count in book if ours_white]
    black = [count for ours_white, count in book if not ours_white]
    mean = lambda values: sum(values) / len(values) if values else 0.0
    return "book moves per game %.1f (median %d; as White %.1f, as Black %.1f)" % (
        mean(counts), counts[len(counts) // 2], mean(white), mean(black))


if __name__ == "__main__":
    main()
