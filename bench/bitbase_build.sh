#!/bin/sh
# Times the bitbase generator, prints its peak memory and the file sizes, and
# tells whether a second run (and the 32-bit generator, when it has been built
# with `cmake --build BUILD --target bitbase_generator32`) writes the same bytes
# as the files in the build directory.
#   bench/bitbase_build.sh [BUILD_DIR]
set -eu
. "$(dirname "$0")/lib/usage.sh"
check_arguments 0 1 "$@"
build=${1:-$(dirname "$0")/../build}   # the checkout's build/ from any directory
files="KPK.qbb KPKP.qbb KPKQ.qbb KPPKP.qbb KPKR.qbb KPPK.qbb"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

run() {   # run NAME GENERATOR
    mkdir -p "$scratch/$1"
    start=$(date +%s.%N)
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f "%M" -o "$scratch/$1.mem" "$2" "$scratch/$1" 2> "$scratch/$1.log"
        memory="$(cat "$scratch/$1.mem") kB peak"
    else
        "$2" "$scratch/$1" 2> "$scratch/$1.log"
        memory="peak memory not measured"
    fi
    end=$(date +%s.%N)
    printf "%s: %s s wall, %s\n" "$1" "$(awk "BEGIN { printf \"%.1f\", $end - $start }")" "$memory"
}

same() {   # same DIR: yes when every file equals the build directory's
    for f in $files; do cmp -s "$1/$f" "$build/$f" || { echo no; return; }; done
    echo yes
}

run generator64 "$build/tools/bitbases/bitbase_generator"
for f in $files; do printf '  %-10s %9d bytes\n' "$f" "$(wc -c < "$scratch/generator64/$f")"; done
[ -f "$build/KPK.qbb" ] && echo "  same bytes as $build: $(same "$scratch/generator64")"
if [ -x "$build/tools/bitbases/bitbase_generator32" ]; then
    run generator32 "$build/tools/bitbases/bitbase_generator32"
    echo "  same bytes as $build: $(same "$scratch/generator32")"
fi
