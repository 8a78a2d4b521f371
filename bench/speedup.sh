#!/bin/sh
# Speed of this build beside a baseline build and beside Debian's stockfish,
# as whole-process times taken in turn (A B A B ...), so that a machine whose
# speed drifts moves both sides alike. Prints the median seconds and the median
# of the pair-by-pair ratios.
#
#   bench/speedup.sh BASELINE_BUILD_DIR [BUILD_DIR] [RUNS] [BENCH_DEPTH]
#
# BASELINE_BUILD_DIR: a build of an earlier commit, for instance
#   git worktree add /tmp/quillon-base <commit> &&
#   cmake -S /tmp/quillon-base -B /tmp/quillon-base/build && cmake --build /tmp/quillon-base/build -j2
# First, "bench" of engine64 and engine32 against the baseline's (the node
# totals must be equal; the bitbases of BUILD_DIR are used by both).
# Then perft 6 from the start position and perft 5 of the castling and
# en-passant test position against "go perft" of /usr/games/stockfish (apt-get
# install stockfish), when installed.
set -eu
. "$(dirname "$0")/lib/usage.sh"
check_arguments 1 4 "$@"
here=$(cd "$(dirname "$0")" && pwd)
base=$(cd "$1" && pwd)
build=$(cd "${2:-$here/../build}" && pwd)
runs=${3:-5}
depth=${4:-8}
kiwipete="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"
stockfish=/usr/games/stockfish

workdir=$(mktemp -d "${TMPDIR:-/tmp}/speedup.XXXXXX")
trap 'rm -rf "$workdir"' EXIT
cp "$build"/*.qbb "$workdir"/ 2>/dev/null || echo "no bitbases in $build: bench runs without them" >&2

# seconds COMMAND...: whole-process wall seconds of one run, output discarded.
seconds() {
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 </dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

# compare NAME 'COMMAND A' 'COMMAND B': RUNS pairs in turn; median seconds of
# each and the median of the ratios A/B.
compare() {
    name=$1 a=$2 b=$3
    : >"$workdir/times"
    run=0
    while [ "$run" -lt "$runs" ]; do
        ta=$(seconds sh -c "$a")
        tb=$(seconds sh -c "$b")
        echo "$ta $tb" >>"$workdir/times"
        run=$((run + 1))
    done
    awk -v name="$name" '
        { a[NR] = $1; b[NR] = $2; r[NR] = $1 / ($2 > 0 ? $2 : 1) }
        function median(v, n,   i, j, t) {
            for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
            return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        }
        END {
            ma = median(a, NR) / 1000; mb = median(b, NR) / 1000; mr = median(r, NR)
            printf "%-34s %8.2f s %8.2f s   time ratio %.3f  (speed %.2fx)\n", name, ma, mb, mr, 1 / mr
        }' "$workdir/times"
}

echo "== bench $depth: this build (A) against the baseline (B), $runs pairs"
printf "%-34s %10s %10s\n" "" "A" "B"
for bits in 64 32; do
    ours="$build/engine$bits" theirs="$base/engine$bits"
    [ -x "$ours" ] && [ -x "$theirs" ] || { echo "missing engine$bits" >&2; exit 1; }
    nodes_a=$(cd "$workdir" && "$ours" bench "$depth" | sed -n 's/^Nodes searched: //p')
    nodes_b=$(cd "$workdir" && "$theirs" bench "$depth" | sed -n 's/^Nodes searched: //p')
    echo "engine$bits bench nodes: $nodes_a (baseline $nodes_b)"
    [ "$nodes_a" = "$nodes_b" ] || echo "engine$bits: NODE COUNTS DIFFER" >&2
    compare "engine$bits bench $depth" "cd '$workdir' && exec '$ours' bench $depth" \
        "cd '$workdir' && exec '$theirs' bench $depth"
done

if [ ! -x "$stockfish" ]; then
    echo "stockfish not installed: no perft comparison"
    exit 0
fi
echo "== perft: this build (A) against stockfish's go perft (B), $runs pairs"
for bits in 64 32; do
    ours="$build/engine$bits"
    compare "engine$bits perft 6 start" "exec '$ours' perft 6" \
        "printf 'position startpos\\ngo perft 6\\nquit\\n' | exec $stockfish"
    compare "engine$bits perft 5 kiwipete" "exec '$ours' perft 5 $kiwipete" \
        "printf 'position fen $kiwipete 0 1\\ngo perft 5\\nquit\\n' | exec $stockfish"
done
