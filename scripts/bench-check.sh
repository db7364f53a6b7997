#!/usr/bin/env bash
# The benchmark guard: runs the paired benchmarks of bench/ratios.tsv and
# fails when a pair's ratio (engine time / peer time, medians of the
# repetitions) is more than twice the ratio recorded for this build. Ratios,
# not times, so a loaded machine slows both sides alike: a pair always runs in
# one process, its repetitions interleaved at random with the others'.
#
#   scripts/bench-check.sh [--bench PATH] [--table PATH] [--config ci|opt]
#                          [--record] [--all] [--jobs N] [--repetitions N]
#                          [--min-time S]
#
# --bench    the keld_bench executable (default build/test/bench/keld_bench)
# --config   the table's column: "ci" for the sanitized tree CI builds (the
#            default), "opt" for an optimised tree (the default when the
#            bench's tree is a Release build)
# --record   writes the measured ratios into the table's column instead of
#            checking them (after a change that is meant to move them)
# --all      every pair, also those the column leaves unchecked ("-": too
#            slow for the CI budget in that build)
# --jobs     processes run side by side, each with whole pairs (default 2)
# --min-time seconds each repetition runs at least (0.01 ci, 0.05 opt)
# Exit status: 0 all within twice their record, 1 a ratio beyond it, 2 a
# benchmark of the table missing from the run, a failed run or a broken table.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench="$root/build/test/bench/keld_bench"
table="$root/bench/ratios.tsv"
config=""
record=0
all=0
jobs=2
repetitions=5
min_time=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --bench) bench=$2; shift 2 ;;
    --table) table=$2; shift 2 ;;
    --config) config=$2; shift 2 ;;
    --record) record=1; shift ;;
    --all) all=1; shift ;;
    --jobs) jobs=$2; shift 2 ;;
    --repetitions) repetitions=$2; shift 2 ;;
    --min-time) min_time=$2; shift 2 ;;
    *) echo "bench-check: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [[ ! -x "$bench" ]]; then
  echo "bench-check: no benchmark executable at $bench" >&2
  exit 2
fi
if [[ ! -f "$table" ]]; then
  echo "bench-check: no ratio table at $table" >&2
  exit 2
fi
if [[ -z "$config" ]]; then
  config=ci
  cache="$(dirname "$(dirname "$bench")")/CMakeCache.txt"
  if [[ -f "$cache" ]] && grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$cache"; then config=opt; fi
fi
if [[ $config != ci && $config != opt ]]; then
  echo "bench-check: --config is ci or opt, not $config" >&2
  exit 2
fi
# The sanitized benchmarks' set-ups take most of CI's minute; the optimised
# ones are quick enough to run longer and steadier.
[[ -n $min_time ]] || min_time=$([[ $config == ci ]] && echo 0.01 || echo 0.05)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One filter per job, whole pairs dealt out in turn.
python3 - "$table" "$config" "$all" "$jobs" "$work" <<'PY'
import re, sys
table, config, everything, jobs, work = sys.argv[1], sys.argv[2], sys.argv[3] == "1", int(sys.argv[4]), sys.argv[5]
column = {"ci": 3, "opt": 4}[config]
groups = [set() for _ in range(max(1, jobs))]
n = 0
for line in open(table):
    line = line.rstrip("\n")
    if not line.strip() or line.startswith("#"):
        continue
    cols = line.split("\t")
    if len(cols) != 5 or (cols[column] == "-" and not everything):
        continue
    for side in cols[1:3]:
        groups[n % len(groups)].update(side.split("+"))
    n += 1
for i, names in enumerate(groups):
    if names:
        with open("%s/filter%d" % (work, i), "w") as f:
            f.write("^(" + "|".join(re.escape(x) for x in sorted(names)) + ")$")
PY

pids=()
for filter_file in "$work"/filter*; do
  [[ -e $filter_file ]] || continue
  i=${filter_file##*filter}
  "$bench" --benchmark_filter="$(cat "$filter_file")" --benchmark_repetitions="$repetitions" \
    --benchmark_min_time="$min_time" --benchmark_enable_random_interleaving=true \
    --benchmark_format=json --benchmark_out_format=json --benchmark_out="$work/out$i.json" \
    >"$work/log$i" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  if ! wait "$pid"; then
    echo "bench-check: $bench failed; its output:" >&2
    tail -n 40 "$work"/log* >&2
    exit 2
  fi
done

python3 - "$table" "$work" "$config" "$record" "$all" <<'PY'
import glob, json, statistics, sys

table_path, work, config = sys.argv[1], sys.argv[2], sys.argv[3]
record, everything = sys.argv[4] == "1", sys.argv[5] == "1"
column = {"ci": 3, "opt": 4}[config]

samples = {}
medians = {}
for path in glob.glob(work + "/out*.json"):
    for run in json.load(open(path))["benchmarks"]:
        if run.get("error_occurred"):
            continue
        name = run.get("run_name", run["name"])
        # Manual times are reported as real time; otherwise CPU time, which a
        # busy machine inflates less.
        key = "real_time" if name.endswith("/manual_time") else "cpu_time"
        if run.get("run_type") != "aggregate":
            samples.setdefault(name, []).append(float(run[key]))
        elif run.get("aggregate_name") == "median":
            # Benchmarks that report only their aggregates.
            medians[name] = float(run[key])


def side_time(side):
    total = 0.0
    for name in side.split("+"):
        if name in samples:
            total += statistics.median(samples[name])
        elif name in medians:
            total += medians[name]
        else:
            return None
    return total


lines = open(table_path).read().split("\n")
if lines and lines[-1] == "":
    lines.pop()
failed = missing = 0
print("%-32s %9s %9s %9s  %s" % ("pair (" + config + ")", "recorded", "limit", "measured", "status"))
for i, line in enumerate(lines):
    if not line.strip() or line.startswith("#"):
        continue
    cols = line.split("\t")
    if len(cols) != 5:
        print("bench-check: line %d of %s has %d columns, not 5" % (i + 1, table_path, len(cols)))
        sys.exit(2)
    label, ours, peer = cols[0], cols[1], cols[2]
    if cols[column] == "-" and not everything:
        print("%-32s %9s %9s %9s  not checked in this build" % (label, "-", "", ""))
        continue
    t_ours, t_peer = side_time(ours), side_time(peer)
    if t_ours is None or t_peer is None or t_peer <= 0.0:
        print("%-32s %9s %9s %9s  MISSING (%s / %s)" % (label, cols[column], "", "", ours, peer))
        missing += 1
        continue
    ratio = t_ours / t_peer
    if record:
        cols[column] = "%.3g" % ratio
        lines[i] = "\t".join(cols)
        print("%-32s %9s %9s %9.3g  recorded" % (label, "", "", ratio))
        continue
    if cols[column] == "-":
        print("%-32s %9s %9s %9.3g  not recorded" % (label, "-", "", ratio))
        continue
    recorded = float(cols[column])
    limit = 2.0 * recorded
    if ratio <= limit:
        status = "ok"
    else:
        status = "FAILED: more than twice the recorded ratio"
        failed += 1
    print("%-32s %9.3g %9.3g %9.3g  %s" % (label, recorded, limit, ratio, status))
if missing:
    print("bench-check: %d pair(s) not measured: the table names benchmarks the executable lacks" % missing)
    sys.exit(2)
if record:
    with open(table_path, "w") as f:
        f.write("\n".join(lines) + "\n")
if failed:
    print("bench-check: %d pair(s) beyond twice their recorded ratio" % failed)
    sys.exit(1)
PY
