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
# (weight 0), or that the book leaves out as a thin side line, is searched but
# not reported: the engine never steers into it.
# It also reports every position the engine would choose though the lines only
# write it as the opponent's move in an answer to a rare move (a line from a
# set-up position). Prints one line per reported leaf or position and a
# summary; exit status 1 when any was reported.
# With QUILLON_CHECKED_LEAVES=FILE (a FEN per line, e.g. the leaf lines of an
# earlier `bookmaker --dump`), leaves listed there are counted but not searched
# again: only for leaves an earlier run searched with the same engine.
set -eu
. "$(dirname "$0")/lib/usage.sh"
check_arguments 0 999 "$@"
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

with tempfile.TemporaryDirectory() as empty, tempfile.TemporaryDirectory() as with_book, \
        tempfile.TemporaryDirectory() as alone:
    # The engine also reads the book beside its program: time a copy kept
    # alone, so that "empty" really starts without one.
    engine = shutil.copy(engine, alone)
    shutil.copy(book, with_book)
    runs = [(start_and_quit(empty), start_and_quit(with_book)) for _ in range(21)]
without = statistics.median(run[0] for run in runs)
loaded = statistics.median(run[1] for run in runs)
print("start and quit (median of 21 whole-process runs): %.1f ms without the book, %.1f ms with it: "
      "loading takes about %.1f ms" % (without, loaded, loaded - without))
PYTHON
fi

python3 - "$build/bookmaker" "$build/engine64" "$depth" "$threshold" "$jobs" "$@" <<'PYTHON'
import os, re, shutil, subprocess, sys, tempfile, threading, time

bookmaker, engine_path = sys.argv[1], sys.argv[2]
# The leaves are searched, never answered from a book: the engine runs as a
# copy alone in an empty folder, where neither its working directory nor its
# own folder has one.
alone = tempfile.TemporaryDirectory()
engine_path = shutil.copy(engine_path, alone.name)
depth, threshold, jobs = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
inputs = sys.argv[6:]

def dump(paths, options=()):
    """The bookmaker's listing of the book built from these files: (weight, ply, leaf, fen, line)."""
    listing = subprocess.run([bookmaker, "--max-ply", "28", *options, "--dump"] + paths, capture_output=True,
                             text=True, check=True).stdout
    entries = []
    for entry in listing.splitlines():
        weight, ply, kind, rest = entry.split(" ", 3)
        fen, _, line = rest.partition(" ; ")
        entries.append((int(weight), int(ply), kind == "leaf", fen, line))
    return entries

def position_of(fen):
    return " ".join(fen.split()[:4])

# The whole book, built as the build builds it, decides the weights and which
# positions are leaves; the groups below list every position of their lines.
book = dump(inputs, ("--min-side-games", "3"))
weight_at = {position_of(fen): weight for weight, _, _, fen, _ in book}
leaf_at = {position_of(fen) for _, _, leaf, fen, _ in book if leaf}

# The listing names each position by the moves that first reached it, counted
# from where its line starts; lines that start from a set-up position would be
# ambiguous there, so the lines are listed once more, in groups by their start
# (the start position or one set-up position), to tell each line's positions.
games = {}
for name in inputs:
    tags, movetext = [], []
    for text in open(name):
        text = text.strip()
        if not movetext and (not text or text.startswith(";")):
            continue
        if not movetext and text.startswith("["):
            tags.append(text)
            continue
        movetext.append(text)
        if re.search(r"(^|\s)(\*|1-0|0-1|1/2-1/2)$", text):
            fen = next((re.match(r'\[FEN "([^"]*)"\]', tag).group(1) for tag in tags if tag.startswith("[FEN ")), "")
            games.setdefault(position_of(fen) if fen else "", []).append("\n".join(tags + [" ".join(movetext)]))
            tags, movetext = [], []
groups = []
with tempfile.TemporaryDirectory() as scratch:
    for number, (start, texts) in enumerate(sorted(games.items())):
        path = os.path.join(scratch, "group%d.pgn" % number)
        with open(path, "w") as file:
            file.write("\n\n".join(texts) + "\n")
        groups.append((start, dump([path])))

def chooser_avoided(start, entries_by_line, line):
    """Whether the side that made the last move of the line can never steer into it: one of its moves on
    the way is marked avoided (weight 0) or left out of the book, or the line starts from a set-up position that side's own move
    led to and that is not a chosen book position."""
    words = line.split()
    moves = [k for k, word in enumerate(words) if not word[0].isdigit()]
    for count in range(len(moves), 0, -2):
        fen = entries_by_line.get(" ".join(words[:moves[count - 1] + 1]))
        # Weight 0, or left out of the book as a thin side line.
        if fen is not None and weight_at.get(position_of(fen)) in (0, None):
            return True
    if start:
        # The side to move at the start is the opponent of the side whose move led there.
        to_move = start.split()[1]
        chooser = "w" if len(moves) % 2 == (1 if to_move == "w" else 0) else "b"
        if chooser != to_move and not weight_at.get(start):
            return True
    return False

# A line that starts from a set-up position is written for the side to move
# there, answering the other side's move; the other side's moves in it must
# carry weight 0 unless a line written for that side reaches the position too,
# or a transposition would let the engine choose them (after 1. e4 e5 the
# answer lines to 1. f3 e5 2. e4 would offer 2. f3).
written_for = set()
for start, entries in groups:
    for _, _, _, fen, _ in entries:
        mover = "b" if fen.split()[1] == "w" else "w"
        if not start or mover == start.split()[1]:
            written_for.add(position_of(fen))
leaks = []
for start, entries in groups:
    for _, _, _, fen, line in entries:
        position = position_of(fen)
        if position not in written_for and weight_at.get(position):
            leaks.append("[FEN \"%s\"] %s" % (start, line))
            written_for.add(position)
for leak in leaks:
    print("chosen though only written as the opponent's move:", leak)

# One search per leaf position; it is reported when any line that reaches it
# is one the side that chose it can steer into.
leaves = {}
for start, entries in groups:
    entries_by_line = {line: fen for _, _, _, fen, line in entries}
    for _, ply, _, fen, line in entries:
        position = position_of(fen)
        if position not in leaf_at:
            continue
        record = leaves.setdefault(position, {"fen": fen, "ply": ply, "open": None, "line": line})
        if not chooser_avoided(start, entries_by_line, line) and record["open"] is None:
            record["open"] = (line, start)
missing = leaf_at - set(leaves)
if missing:
    sys.exit("book quality: %d leaves of the book are in no line group" % len(missing))
checked = set()
if os.environ.get("QUILLON_CHECKED_LEAVES"):
    for text in open(os.environ["QUILLON_CHECKED_LEAVES"]):
        fields = text.split(" ; ")[0].split()
        for start in range(len(fields) - 3):
            if "/" in fields[start] and fields[start + 1] in ("w", "b"):
                checked.add(" ".join(fields[start:start + 4]))
                break
skipped = sum(1 for position in leaves if position in checked)
work = sorted((record for position, record in leaves.items() if position not in checked),
              key=lambda record: record["fen"])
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
    engine = subprocess.Popen([engine_path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1,
                              cwd=alone.name)
    engine.stdin.write("uci\n")
    engine.stdin.flush()
    while not engine.stdout.readline().startswith("uciok"):
        pass
    while True:
        with lock:
            if state["next"] >= len(work):
                break
            record = work[state["next"]]
            state["next"] += 1
        score = search(engine, record["fen"])
        with lock:
            state["searched"] += 1
            if score is None:
                print("no score for", record["fen"], ";", record["line"], flush=True)
                continue
            chooser_score = -score      # UCI scores are from the side to move, the chooser is the other side
            if chooser_score < threshold:
                if record["open"] is None:
                    state["avoided"] += 1
                    continue
                line, start = record["open"]
                state["reported"] += 1
                print("%+5d cp for the side that chose it (weight %d, ply %d): %s%s"
                      % (chooser_score, weight_at[position_of(record["fen"])], record["ply"],
                         "[FEN \"%s\"] " % start if start else "", line), flush=True)
    engine.stdin.write("quit\n")
    engine.stdin.flush()
    engine.wait()

started = time.monotonic()
threads = [threading.Thread(target=worker) for _ in range(jobs)]
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
print("book quality: %d positions the engine would choose though only written as the opponent's move"
      % len(leaks))
print("book quality: %d leaf positions (%d from set-up starts in %d groups) searched to depth %d in %.0f s, "
      "%d worse than %d cp (%d more behind avoided moves)%s"
      % (state["searched"], sum(1 for record in work if record["open"] and record["open"][1]), len(groups) - 1,
         depth, time.monotonic() - started, state["reported"], threshold, state["avoided"],
         "; %d more leaves listed as checked were not searched" % skipped if checked else ""))
sys.exit(1 if state["reported"] or leaks else 0)
PYTHON
