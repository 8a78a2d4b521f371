#!/bin/sh
# Static evaluation beside a measuring stick: the score printed by our
# "evaluate" command and Stockfish's "eval" (its final static evaluation, from
# White's side) for the same positions, with their correlation and how often
# the two agree on who stands better. Figures only; nothing is asserted.
#
#   bench/eval_vs_stockfish.sh [BUILD_DIR] [STOCKFISH]
set -eu
. "$(dirname "$0")/lib/usage.sh"
check_arguments 0 2 "$@"
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
stockfish=${2:-$(command -v stockfish || echo /usr/games/stockfish)}
if [ ! -x "$stockfish" ]; then
    echo "stockfish not found (Debian package stockfish)" >&2
    exit 1
fi
python3 - "$build/engine64" "$stockfish" <<'PY'
import math, re, subprocess, sys

engine, stockfish = sys.argv[1], sys.argv[2]
positions = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 1",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R b KQ - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1b3ppp/p3p3/1p1nq3/3N4/1B2Q3/PP3PPP/R4RK1 w - - 0 1",
    "2kr3r/ppp2ppp/2n1b3/4P3/1b6/2N2N2/PPP2PPP/R1B1KB1R w KQ - 0 1",
    "r1bq1rk1/pp3ppp/2nbpn2/3p4/2PP4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 0 1",
    "r2qr1k1/1p1nbppp/p2pbn2/4p3/4P3/1NN1BP2/PPPQ2PP/2KR1B1R w - - 0 1",
    "4r1k1/pp3ppp/2p5/8/2B5/1P3Q2/P4PPP/3q1RK1 w - - 0 1",
    "3r2k1/5ppp/8/8/8/8/1B3PPP/6K1 w - - 0 1",
    "6k1/5pp1/7p/8/3R4/6P1/r4P1P/6K1 w - - 0 1",
    "8/5k2/3p4/2pP1p2/2P2P2/4K3/8/8 w - - 0 1",
    "8/8/4k3/3n4/8/3BK3/4P3/8 w - - 0 1",
    "8/pp3k2/2p5/5B2/8/2b5/PP3K2/8 b - - 0 1",
    "3qk3/p7/8/8/8/8/PP6/3QK3 w - - 0 1",
    "k7/8/1K6/8/8/8/8/3BN3 w - - 0 1",
    "4k3/8/8/3b4/8/8/8/R3K3 w - - 0 1",
    "2k5/8/8/8/8/8/P7/4K3 w - - 0 1",
    "r2q2k1/5pp1/8/8/8/8/5PPP/R2Q2K1 w - - 0 1",
    "r1bqr1k1/ppp2ppp/8/8/8/8/PPP5/R1BQR1K1 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbqkb1r/pp3ppp/4pn2/2pp4/3P4/2P1PN2/PP3PPP/RNBQKB1R w KQkq - 0 1",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPP3PP/R2Q1R1K w - - 0 1",
    "2r3k1/1q3ppp/p3p3/1p1bP3/3P4/P2B4/1P2QPPP/2R3K1 w - - 0 1",
    "8/8/1p2k3/p1p1p3/P1P1P3/1P2K3/8/8 w - - 0 1",
    "5rk1/5ppp/8/8/1P6/P7/5PPP/2R3K1 w - - 0 1",
]

def ours(fens):
    text = "xboard\nprotover 2\nforce\n" + "".join("setboard %s\nevaluate\n" % f for f in fens) + "quit\n"
    out = subprocess.run([engine], input=text, capture_output=True, text=True, timeout=60).stdout
    return [int(m) for m in re.findall(r"^Evaluation: (-?\d+)", out, re.M)]

def reference(fen):
    text = "uci\nposition fen %s\neval\nquit\n" % fen
    out = subprocess.run([stockfish], input=text, capture_output=True, text=True, timeout=60).stdout
    m = re.search(r"Final evaluation\s+([-+]?[\d.]+)", out)
    return None if m is None else round(float(m.group(1)) * 100)   # "none" when in check

scores = ours(positions)
pairs = []
print("%7s %9s  %s" % ("ours", "stockfish", "position"))
for fen, mine in zip(positions, scores):
    theirs = reference(fen)
    print("%7d %9s  %s" % (mine, "-" if theirs is None else theirs, fen))
    if theirs is not None:
        pairs.append((mine, theirs))
n = len(pairs)
mx = sum(a for a, _ in pairs) / n
my = sum(b for _, b in pairs) / n
cov = sum((a - mx) * (b - my) for a, b in pairs)
var = math.sqrt(sum((a - mx) ** 2 for a, _ in pairs) * sum((b - my) ** 2 for _, b in pairs))
agree = sum(1 for a, b in pairs if (a > 20 and b > 20) or (a < -20 and b < -20) or (abs(a) <= 20 and abs(b) <= 20))
print("positions %d, correlation %.3f, same verdict (|score| <= 20 counted as level) %d of %d"
      % (n, cov / var if var else 0.0, agree, n))
PY
