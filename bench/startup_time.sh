#!/bin/sh
# Whole-process start-up time of the engine (start, read its data files, quit)
# in a working directory holding the normal data files, none, or one odd file
# in place of one of them: a FIFO, a directory, a 3 GiB sparse file, a book
# whose 300,000 records all fall into one bucket, books far longer than the
# book holds. Prints the best of five runs in milliseconds; a run still going
# after 10 s is stopped and shown as such.
#   bench/startup_time.sh [BUILD_DIR] [ENGINE]
set -eu
. "$(dirname "$0")/lib/usage.sh"
check_arguments 0 2 "$@"
build=${1:-$(dirname "$0")/../build}   # the checkout's build/ from any directory
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The engine also reads data files from its own folder: a copy of it kept
# alone sees only those of the working directory.
mkdir "$scratch/program"
cp "$(cd "$build" && pwd)/${2:-engine64}" "$scratch/program/"
engine=$scratch/program/${2:-engine64}
data="KPK.qbb KPKP.qbb KPKQ.qbb KPPKP.qbb KPKR.qbb KPPK.qbb TestBook.qcb"

milliseconds() { echo $(( $(date +%s%N) / 1000000 )); }

measure() {   # measure LABEL DIR
    best=
    for run in 1 2 3 4 5; do
        start=$(milliseconds)
        if ! echo quit | (cd "$2" && timeout 10 "$engine" > /dev/null); then
            printf '%-34s stalled (stopped after 10 s)\n' "$1"
            return
        fi
        took=$(( $(milliseconds) - start ))
        if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
    done
    printf '%-34s %5d ms\n' "$1" "$best"
}

scenario() {   # scenario NAME: a fresh directory with all data files
    dir="$scratch/$1"
    mkdir -p "$dir"
    for f in $data; do [ -f "$build/$f" ] && cp "$build/$f" "$dir/"; done
    echo "$dir"
}

mkdir -p "$scratch/empty"
measure "no data files" "$scratch/empty"
measure "all data files" "$(scenario normal)"
dir=$(scenario fifo-kpk); rm "$dir/KPK.qbb"; mkfifo "$dir/KPK.qbb"
measure "KPK.qbb a FIFO" "$dir"
dir=$(scenario fifo-book); rm "$dir/TestBook.qcb"; mkfifo "$dir/TestBook.qcb"
measure "TestBook.qcb a FIFO" "$dir"
dir=$(scenario dir-kpkp); rm "$dir/KPKP.qbb"; mkdir "$dir/KPKP.qbb"
measure "KPKP.qbb a directory" "$dir"
dir=$(scenario sparse-kpkr); rm "$dir/KPKR.qbb"; truncate -s 3G "$dir/KPKR.qbb"
measure "KPKR.qbb 3 GiB sparse" "$dir"
dir=$(scenario one-bucket)
python3 - "$dir/TestBook.qcb" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as out:
    out.write(b"".join(struct.pack("<IHhH", k, (k % 4) << 1, 2, 5) for k in range(300000)))
PY
measure "book of 300,000 in one bucket" "$dir"
# Books longer than the book holds: read up to the point where it is full, or
# to the read limit when their records never fill it.
dir=$(scenario sparse-book); rm "$dir/TestBook.qcb"; truncate -s 3G "$dir/TestBook.qcb"
measure "TestBook.qcb 3 GiB sparse" "$dir"
dir=$(scenario few-buckets)
python3 - "$dir/TestBook.qcb" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as out:
    for start in range(0, 6500000, 500000):
        out.write(b"".join(struct.pack("<IHhH", k, (k // 1000) % 65536 << 1, 1, (k % 1000) * 37)
                           for k in range(start, start + 500000)))
PY
measure "book of 6,500,000 in 1,000 buckets" "$dir"
