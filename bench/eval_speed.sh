#!/bin/sh
# Static evaluation speed of both builds: evaluations per second over a fixed
# list of varied positions (middlegames and endings), with the pawn cache cold
# and warm. Both builds must print the same checksum (the sum of the scores).
#
#   bench/eval_speed.sh [BUILD_DIR] [ROUNDS]
set -eu
. "$(dirname "$0")/lib/usage.sh"
check_arguments 0 2 "$@"
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
rounds=${2:-200000}
for bits in 64 32; do
    program="$build/evalbench$bits"
    if [ ! -x "$program" ]; then
        echo "evalbench$bits not built in $build (cmake --build $build --target evalbench$bits)" >&2
        exit 1
    fi
    echo "== engine core $bits-bit"
    "$program" "$rounds"
done
