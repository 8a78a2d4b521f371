#!/bin/sh
# Searches every leaf of the default opening lines with the engine and prints
# the leaves that are worse than a threshold for the side that chose them.
#
#   bench/book_quality.sh [BUILD_DIR] [DEPTH] [THRESHOLD_CP] [PGN]
#
# BUILD_DIR holds engine64 and bookmaker (default build), DEPTH is the search
# depth (default 8), THRESHOLD_CP the score in centipawns below which a leaf is
# reported (default -60), PGN the lines (default data/openings.pgn). Prints one
# line per reported leaf and a summary; exit status 1 when any leaf was reported.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
depth=${2:-8}
threshold=${3:--60}
pgn=${4:-$here/data/openings.pgn}

"$build/bookmaker" --dump "$pgn" 2>/dev/null | grep ' leaf ' | python3 -c '
import subprocess, sys, time

engine_path, depth, threshold = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
engine = subprocess.Popen([engine_path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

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

send("uci")
read_until("uciok")
reported = searched = 0
started = time.monotonic()
for entry in sys.stdin:
    weight, ply, _, rest = entry.rstrip("\n").split(" ", 3)
    fen, line = rest.split(" ; ", 1)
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
    searched += 1
    if score is None:
        print("no score for", fen, ";", line, flush=True)
        continue
    chooser_score = -score          # UCI scores are from the side to move, the chooser is the other side
    if chooser_score < threshold:
        reported += 1
        print("%+5d cp for the side that chose it (weight %s, ply %s): %s" % (chooser_score, weight, ply, line), flush=True)
send("quit")
print("book quality: %d leaves searched to depth %d in %.0f s, %d worse than %d cp"
      % (searched, depth, time.monotonic() - started, reported, threshold))
sys.exit(1 if reported else 0)
' "$build/engine64" "$depth" "$threshold"
