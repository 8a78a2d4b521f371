#!/bin/sh
# Search speed of both builds, beside other engines measured the same way in
# the same run.
#
#   bench/bench_speed.sh [BUILD_DIR] [SECONDS_PER_POSITION] [POSITIONS]
#
# Prints, first, the node rate of "engine64 bench" and "engine32 bench" (a
# fixed-depth run; the node totals must agree); then a table in which every
# engine -- ours and, when installed, phalanx and sjeng -- thinks about the
# same positions for a fixed time through the WinBoard protocol and its rate
# is read from its own last thinking line (nodes and centiseconds), with the
# ratio to the first engine of the table.
set -eu
. "$(dirname "$0")/lib/usage.sh"
check_arguments 0 3 "$@"
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
seconds=${2:-1}
count=${3:-12}
build=$(cd "$build" && pwd)

echo "== bench (fixed depth), run from $build"
for bits in 64 32; do
    out=$(cd "$build" && "./engine$bits" bench | tail -2 | tr '\n' ' ')
    echo "engine$bits  $out"
done

echo "== $seconds s per position, $count positions, rates from the engines' thinking output"
python3 - "$build" "$seconds" "$count" "$here/../src/shell/bench_positions.h" <<'PY'
import os, re, shutil, subprocess, sys, tempfile, threading, queue, time

build, seconds, count, positions_file = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
fens = re.findall(r'^\s*"([^"]+)",', open(positions_file).read(), re.M)[:count]
THINKING = re.compile(r"^\s*(\d+)\.?\s+(-?\d+)\s+(\d+)\s+(\d+)\s")


def session(command, cwd):
    proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, cwd=cwd, bufsize=1)
    lines = queue.Queue()
    threading.Thread(target=lambda: [lines.put(l) for l in proc.stdout] and lines.put(None),
                     daemon=True).start()
    proc.stdin.write("xboard\nprotover 2\n")
    return proc, lines


def measure(command, cwd, timing):
    """Sum of nodes and centiseconds over the positions, from the last thinking line of each."""
    nodes = centis = 0
    for fen in fens:
        proc, lines = session(command, cwd)
        proc.stdin.write("new\nforce\nsetboard %s 0 1\npost\n%s\ngo\n" % (fen, timing))
        proc.stdin.flush()
        last = None
        deadline = time.monotonic() + seconds * 10 + 10
        while time.monotonic() < deadline:
            try:
                line = lines.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                break
            if line is None or line.startswith("move "):
                break
            match = THINKING.match(line)
            if match:
                last = match
        try:
            proc.stdin.write("quit\n")
            proc.stdin.flush()
        except BrokenPipeError:
            pass
        try:
            proc.wait(timeout=2)
        except subprocess.TimeoutExpired:
            proc.kill()
        if last:
            nodes += int(last.group(4))
            centis += int(last.group(3))
    return nodes, centis


# Ours budget about `seconds` from the clock: the first moves of a game get
# 1/45 of it.
quillon_clock = "level 0 60 0\ntime %d\notim %d" % (int(seconds * 4500 + 50), int(seconds * 4500 + 50))
fixed_time = "st %d" % max(1, round(seconds))
engines = [("engine64", [os.path.join(build, "engine64")], quillon_clock),
           ("engine32", [os.path.join(build, "engine32")], quillon_clock)]
for name in ("phalanx", "sjeng"):
    path = shutil.which(name) or (os.path.exists("/usr/games/" + name) and "/usr/games/" + name)
    if path:
        # No opening book and no learning: the engine must search every position.
        options = ["-b-", "-l-"] if name == "phalanx" else []
        engines.append((name, [path] + options, fixed_time))
    else:
        print("%-10s not installed (apt-get install %s)" % (name, name))

workdir = tempfile.mkdtemp(prefix="bench-speed-")
# The bitbases but not the book: every engine must search every position.
for data in os.listdir(build):
    if data.endswith(".qbb"):
        shutil.copy(os.path.join(build, data), workdir)
print("%-10s %12s %8s %12s %7s" % ("engine", "nodes", "seconds", "nodes/s", "ratio"))
reference = None
for name, command, timing in engines:
    nodes, centis = measure(command, workdir, timing)
    rate = nodes * 100 // centis if centis else 0
    reference = reference or rate
    print("%-10s %12d %8.2f %12d %7.2f" % (name, nodes, centis / 100.0, rate, rate / reference if reference else 0))
shutil.rmtree(workdir, ignore_errors=True)
PY
