#!/usr/bin/env bash
# Runs the whole test suite several times on a small, busy machine: ctest and
# every process it starts are pinned to a few CPUs, and each of those CPUs
# also runs a busy loop, so every test process shares its core with one.
# Prints, per test, how many runs passed; exits non-zero if any run failed.
#
#   bench/loaded_suite.sh [RUNS [BUILD_DIR]]     (default: 5 runs of build/)
#   LOADED_CPUS=3,4 bench/loaded_suite.sh        (which CPUs; default: the last two)
#
# The build directory must hold a finished build (the README's commands).
set -euo pipefail
. "$(dirname "$0")/lib/usage.sh"
check_arguments 0 2 "$@"
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
build=$(cd "${2:-$root/build}" && pwd)
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "no test build in $build: build it first" >&2
  exit 2
fi

if [ -z "${LOADED_CPUS:-}" ]; then
  # The last two CPUs this shell may run on.
  allowed=$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[-2:])))')
  LOADED_CPUS=$allowed
fi
IFS=, read -r -a cpus <<<"$LOADED_CPUS"
jobs=${#cpus[@]}

busy=()
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_busy EXIT
for cpu in "${cpus[@]}"; do
  taskset -c "$cpu" sh -c 'while :; do :; done' &
  busy+=($!)
done

logs=$(mktemp -d "${TMPDIR:-/tmp}/quillon-loaded-XXXXXX")
echo "CPUs $LOADED_CPUS, each with a busy loop; ctest -j$jobs; $runs runs; logs in $logs"
failed_runs=0
for run in $(seq 1 "$runs"); do
  started=$(date +%s)
  if taskset -c "$LOADED_CPUS" ctest --test-dir "$build" -j"$jobs" --output-on-failure \
       >"$logs/run$run.log" 2>&1; then
    verdict=passed
  else
    verdict=FAILED
    failed_runs=$((failed_runs + 1))
  fi
  echo "run $run: $verdict in $(($(date +%s) - started)) s ($(grep -E 'tests passed' "$logs/run$run.log" || true))"
done

# Per test: passes out of runs, protocol and program-level tests first.
python3 - "$logs" "$runs" <<'EOF'
import collections, glob, re, sys
logs, runs = sys.argv[1], int(sys.argv[2])
results = collections.defaultdict(collections.Counter)
for path in glob.glob(logs + "/run*.log"):
    for match in re.finditer(r"Test +#\d+: (\S+) \.+\s*\**\s*(\w[\w ]*?)\s+[\d.]+ sec", open(path).read()):
        results[match.group(1)][match.group(2)] += 1
files = collections.defaultdict(lambda: [0, 0])
for name, counts in results.items():
    stem = re.sub(r"_engine(64|32)(_tsan)?$", "", name)
    if stem != name or "." not in name:
        files[stem][0] += sum(counts.values())
        files[stem][1] += counts["Passed"]
print("%-34s %s" % ("program-level test", "passed/ran (programs x runs)"))
for stem in sorted(files):
    ran, passed = files[stem]
    print("%-34s %d/%d" % (stem, passed, ran))
unit = [n for n in results if "." in n]
print("unit tests: %d names, %d passed of %d runs" % (
    len(unit), sum(results[n]["Passed"] for n in unit), sum(sum(results[n].values()) for n in unit)))
for name in sorted(results):
    bad = {k: v for k, v in results[name].items() if k != "Passed"}
    if bad:
        print("not passed: %s %s" % (name, bad))
EOF
[ "$failed_runs" -eq 0 ]
