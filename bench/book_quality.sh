#!/bin/sh
# Checks the default opening book: first how it fills the engine's fixed book
# table (131,072 slots and a pool of 250,000 chained entries) and how long the
# engine takes to start and quit with it and without it, then searches every
# leaf of the opening lines with the engine and prints the leaves that are
# worse than a threshold for the side that chose them.
#
#   bench/book_quality.sh [BUILD_DIR] [DEPTH] [THRESHOLD_CP] [JOBS] [PGN...]
#
# BUILD_DIR holds engine64 and bookmaker (default build), DEPTH is the search
# depth (default 10), THRESHOLD_CP the score in centipawns below which a leaf
# is reported (default -40), JOBS how many engines search at once (default 4),
# PGN the lines (default every data/*.pgn, as the build uses them). A leaf
# behind a move of the side that chose it that the lines mark as avoided
# (weight 0) is searched but not reported: the engine never steers into it.
# Prints one line per reported leaf and a summary; exit status 1 when any leaf
# was reported.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
depth=${2:-10}
threshold=${3:--40}
jobs=${4:-4}
[ $# -gt 4 ] && shift 4 || set -- "$here"/data/*.pgn

if [ -f "$build/TestBook.qcb" ]; then
    python3 - "$build/engine64" "$build/TestBook.qcb" <<'PYTHON'
import os, shutil, statistics, struct, subprocess, sys, tempfile, time

engine, book = os.path.abspath(sys.argv[1]), sys.argv[2]
data = open(book, "rb").read()
keys = {}
for offset in range(0, len(data) - 9, 10):
    lock, high, _, low = struct.unpack_from("<IHhH", data, offset)
    keys[(high << 16 | low, lock)] = True
buckets = {}
for index, _ in keys:
    buckets[index & 0x1FFFF] = buckets.get(index & 0x1FFFF, 0) + 1
pool = sum(count - 1 for count in buckets.values())
print("book: %d records, %d positions; %d of 131072 table slots and %d of 250000 pool slots used, "
      "longest chain %d" % (len(data) // 10, len(keys), len(buckets), pool, max(buckets.values())))

def start_and_quit(directory):
    started = time.perf_counter()
    subprocess.run([engine], input="quit\n", text=True, cwd=directory, stdout=subprocess.DEVNULL, check=True)
    return 1000 * (time.perf_counter() - started)

with tempfile.TemporaryDirectory() as empty, tempfile.TemporaryDirectory() as with_book:
    shutil.copy(book, with_book)
    runs = [(start_and_quit(empty), start_and_quit(with_book)) for _ in range(21)]
without = statistics.median(run[0] for run in runs)
loaded = statistics.median(run[1] for run in runs)
print("start and quit (median of 21 whole-process runs): %.1f ms without the book, %.1f ms with it: "
      "loading takes about %.1f ms" % (without, loaded, loaded - without))
PYTHON
fi

"$build/bookmaker" --max-ply 28 --dump "$@" 2>/dev/null | python3 -c '
import subprocess, sys, threading, time

engine_path, depth, threshold, jobs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
listing = [line.rstrip("\n") for line in sys.stdin]
weight_of = {}
for entry in listing:
    weight, _, _, rest = entry.split(" ", 3)
    weight_of[rest.split(" ; ", 1)[1]] = weight
leaves = [entry for entry in listing if entry.split(" ", 3)[2] == "leaf"]

def avoided(line):
    """Whether the side that made the last move made a move marked avoided on the way."""
    words = line.split()
    moves = [k for k, word in enumerate(words) if not word[0].isdigit()]
    for count in range(len(moves), 0, -2):
        if weight_of.get(" ".join(words[:moves[count - 1] + 1])) == "0":
            return True
    return False
lock = threading.Lock()
state = {"next": 0, "searched": 0, "reported": 0, "avoided": 0}

def search(engine, fen):
    def send(line):
        engine.stdin.write(line + "\n")
        engine.stdin.flush()
    def read_until(prefix):
        lines = []
        while True:
            line = engine.stdout.readline()
            if not line:
                sys.exit("engine ended")
            lines.append(line.rstrip("\n"))
            if line.startswith(prefix):
                return lines
    send("ucinewgame")
    send("isready")
    read_until("readyok")
    send("position fen " + fen)
    # Clock times so that the budget, not the depth, is never what ends the search.
    send("go depth %d wtime 3600000 btime 3600000" % depth)
    score = None
    for info in read_until("bestmove"):
        words = info.split()
        if words[:1] == ["info"] and "score" in words:
            kind, value = words[words.index("score") + 1: words.index("score") + 3]
            score = int(value) if kind == "cp" else (30000 if int(value) > 0 else -30000)
    return score

def worker():
    engine = subprocess.Popen([engine_path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    engine.stdin.write("uci\n")
    engine.stdin.flush()
    while not engine.stdout.readline().startswith("uciok"):
        pass
    while True:
        with lock:
            if state["next"] >= len(leaves):
                break
            entry = leaves[state["next"]]
            state["next"] += 1
        weight, ply, _, rest = entry.split(" ", 3)
        fen, line = rest.split(" ; ", 1)
        score = search(engine, fen)
        with lock:
            state["searched"] += 1
            if score is None:
                print("no score for", fen, ";", line, flush=True)
                continue
            chooser_score = -score      # UCI scores are from the side to move, the chooser is the other side
            if chooser_score < threshold:
                if avoided(line):
                    state["avoided"] += 1
                    continue
                state["reported"] += 1
                print("%+5d cp for the side that chose it (weight %s, ply %s): %s"
                      % (chooser_score, weight, ply, line), flush=True)
    engine.stdin.write("quit\n")
    engine.stdin.flush()
    engine.wait()

started = time.monotonic()
threads = [threading.Thread(target=worker) for _ in range(jobs)]
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
print("book quality: %d leaves searched to depth %d in %.0f s, %d worse than %d cp (%d more behind avoided moves)"
      % (state["searched"], depth, time.monotonic() - started, state["reported"], threshold, state["avoided"]))
sys.exit(1 if state["reported"] else 0)
' "$build/engine64" "$depth" "$threshold" "$jobs"
