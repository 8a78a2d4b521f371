#!/usr/bin/env python3
"""Plays a gauntlet of engine64 against Debian engines under xboard (no window,
under Xvfb) and prints the score with an Elo estimate and a 95% interval.

    bench/gauntlet.py --games 20 --tc 0:30 --inc 0 [--engine build/engine64]
                      [--opponents phalanx,sjeng,fairymax]

Needs xboard, xvfb and the opponents (apt-get install xboard xvfb phalanx
sjeng fairymax). Not part of the test run: it takes as long as the games do.
"""
import argparse
import math
import os
import re
import shutil
import signal
import subprocess
import tempfile

OPPONENTS = {
    "phalanx": "/usr/games/phalanx -l- -r0",
    "sjeng": "/usr/games/sjeng",
    "fairymax": "/usr/games/fairymax",
}
DATA_FILES = ("TestBook.qcb", "KPK.qbb", "KPKP.qbb", "KPPK.qbb", "KPPKP.qbb", "KPKR.qbb", "KPKQ.qbb")


def play_match(engine, opponent_command, games, tc, inc, work):
    engine_dir = os.path.join(work, "quillon")
    opponent_dir = os.path.join(work, "opponent")
    os.makedirs(engine_dir)
    os.makedirs(opponent_dir)
    for name in DATA_FILES:
        path = os.path.join(os.path.dirname(engine), name)
        if os.path.exists(path):
            shutil.copy(path, engine_dir)
    pgn = os.path.join(work, "games.pgn")
    # A wedged GUI or opponent must not hold the gauntlet up for ever.
    minutes, _, seconds = tc.partition(":")
    game_seconds = 2 * (60 * float(minutes or 0) + float(seconds or 0)) + 200 * float(inc)
    gui = subprocess.Popen(["xvfb-run", "-a", "/usr/games/xboard", "-noGUI", "-xexit", "-xponder", "-autoflag",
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
    results = []
    if os.path.exists(pgn):
        text = open(pgn, errors="replace").read()
        for white, black, result in re.findall(
                r'\[White "([^"]*)"\].*?\[Black "([^"]*)"\].*?\[Result "([^"]*)"\]', text, re.S):
            ours_white = "Quillon" in white
            points = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}.get(result)
            if points is not None:
                results.append(points if ours_white else 1.0 - points)
    return results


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
    parser.add_argument("--games", type=int, default=10, help="games per opponent")
    parser.add_argument("--tc", default="0:30", help="xboard time control, minutes[:seconds]")
    parser.add_argument("--inc", default="0", help="increment in seconds")
    parser.add_argument("--opponents", default="phalanx,sjeng",
                        help="comma-separated; fairymax is known to wedge xboard at times")
    args = parser.parse_args()
    engine = os.path.abspath(args.engine)
    everything = []
    for name in args.opponents.split(","):
        if not os.path.exists(OPPONENTS[name].split()[0]):
            print("%-9s not installed (apt-get install %s)" % (name, name))
            continue
        work = tempfile.mkdtemp(prefix="quillon-gauntlet-")
        try:
            results = play_match(engine, OPPONENTS[name], args.games, args.tc, args.inc, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        everything += results
        print("%-9s %s" % (name, summary(results)), flush=True)
    print("%-9s %s" % ("all", summary(everything)))


if __name__ == "__main__":
    main()
