#!/bin/sh
# Perft speed of both builds: legal leaves per second for the start position at
# depth 5 and the castling/en-passant test position at depth 4, and the
# deeper counts that are too slow for the test run.
# Usage: bench/perft_speed.sh [BUILD_DIR]   (default: the build/ beside bench/)
set -eu
. "$(dirname "$0")/lib/usage.sh"
check_arguments 0 1 "$@"
build=${1:-$(dirname "$0")/../build}   # the checkout's build/ from any directory
kiwipete="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"

# run NAME BINARY DEPTH [FEN...]: prints the leaves, seconds and leaves per second.
run() {
    name=$1 binary=$2 depth=$3
    shift 3
    start=$(date +%s%N)
    leaves=$("$binary" perft "$depth" "$@" | sed -n 's/^Nodes searched: //p')
    end=$(date +%s%N)
    awk -v name="$name" -v leaves="$leaves" -v ns="$((end - start))" 'BEGIN {
        seconds = ns / 1e9
        printf "%-28s %12d leaves %7.3f s %8.2f M leaves/s\n", name, leaves, seconds, leaves / seconds / 1e6
    }'
}

for bits in 64 32; do
    binary="$build/engine$bits"
    [ -x "$binary" ] || { echo "missing $binary" >&2; exit 1; }
    run "engine$bits start depth 5" "$binary" 5
    run "engine$bits kiwipete depth 4" "$binary" 4 $kiwipete
    run "engine$bits start depth 6" "$binary" 6
    run "engine$bits kiwipete depth 5" "$binary" 5 $kiwipete
done
