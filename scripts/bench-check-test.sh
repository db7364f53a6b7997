#!/usr/bin/env bash
# Checks scripts/bench-check.sh against a stand-in benchmark executable whose
# times are fixed: a table as measured passes, a recorded ratio halved fails,
# a missing benchmark is an error, unchecked pairs are not run, --record
# writes what it measured. Takes a few seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The stand-in: Google Benchmark's flags, JSON out, five repetitions of each
# benchmark the filter matches, the middle one at the listed time.
cat >"$work/fake_bench" <<'PY'
#!/usr/bin/env python3
import json, re, sys
times = {  # name: (cpu ns, real ns, reports only aggregates)
    "BM_A_Keld": (1100.0, 5000.0, False),
    "BM_A_Flat": (100.0, 5000.0, False),
    "BM_B_Keld/200": (300.0, 300.0, False),
    "BM_B_Flat/200": (100.0, 100.0, False),
    "BM_C/phase:0/manual_time": (9.0, 40.0, False),
    "BM_C/phase:1/manual_time": (9.0, 20.0, False),
    "BM_C_Copy": (10.0, 99.0, False),
    "BM_D_Keld/repeats:5": (50.0, 50.0, True),
    "BM_D_Glm/repeats:5": (10.0, 10.0, True),
    "BM_Slow_Keld": (1.0, 1.0, False),
    "BM_Slow_Flat": (1.0, 1.0, False),
}
args = dict(a[2:].split("=", 1) for a in sys.argv[1:] if "=" in a)
pattern = re.compile(args["benchmark_filter"])
ran = open(sys.argv[0] + ".ran", "a")
runs = []
for name, (cpu, real, aggregates_only) in times.items():
    if not pattern.search(name):
        continue
    ran.write(name + "\n")
    if aggregates_only:
        runs.append({"name": name + "_median", "run_name": name, "run_type": "aggregate",
                     "aggregate_name": "median", "cpu_time": cpu, "real_time": real})
        continue
    # The engine's side spread about its median, which the check must pick out.
    spread = (0.5, 3.0, 1.0, 0.9, 1.2) if "Keld" in name else (1.0,) * 5
    for scale in spread:
        runs.append({"name": name, "run_name": name, "run_type": "iteration",
                     "cpu_time": cpu * scale, "real_time": real * scale})
json.dump({"benchmarks": runs}, open(args["benchmark_out"], "w"))
PY
chmod +x "$work/fake_bench"

# Measured: A 11, B 3, C (40 + 20) / 10 = 6, D 5.
write_table() {
  printf '# pair\tengine\tpeer\tci\topt\n' >"$work/table"
  printf 'a\tBM_A_Keld\tBM_A_Flat\t%s\t-\n' "$1" >>"$work/table"
  printf 'b\tBM_B_Keld/200\tBM_B_Flat/200\t%s\t-\n' "$2" >>"$work/table"
  printf 'c\tBM_C/phase:0/manual_time+BM_C/phase:1/manual_time\tBM_C_Copy\t%s\t-\n' "$3" >>"$work/table"
  printf 'd\tBM_D_Keld/repeats:5\tBM_D_Glm/repeats:5\t%s\t-\n' "$4" >>"$work/table"
  printf 'slow\tBM_Slow_Keld\tBM_Slow_Flat\t-\t1\n' >>"$work/table"
}

expect() {
  local want=$1 what=$2
  shift 2
  rm -f "$work/fake_bench.ran"
  local got=0
  "$root/scripts/bench-check.sh" --bench "$work/fake_bench" --table "$work/table" --config ci "$@" \
    >"$work/out" 2>&1 || got=$?
  if [[ $got -ne $want ]]; then
    echo "FAILED: $what: exit $got, expected $want"
    sed 's/^/  | /' "$work/out"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

write_table 10 3 6 5
expect 0 "ratios as recorded pass"
if grep -q BM_Slow "$work/fake_bench.ran"; then
  echo "FAILED: a pair unchecked in this build ran"
  failures=$((failures + 1))
fi
grep -q "slow .*not checked in this build" "$work/out" || {
  echo "FAILED: the unchecked pair is not listed as such"
  failures=$((failures + 1))
}

write_table 5 3 6 5
expect 1 "a recorded ratio halved fails (11 measured, 5 recorded)"
grep -q "^a .*FAILED" "$work/out" || { echo "FAILED: the halved pair is not the one named"; failures=$((failures + 1)); }

write_table 10 1.4 6 5
expect 1 "a little more than twice the record fails (3 measured, 1.4 recorded)"
write_table 10 1.5 6 5
expect 0 "exactly twice the record passes"
write_table 10 3 2.9 5
expect 1 "manual times (real time) summed over the phases are checked"
write_table 10 3 6 2.4
expect 1 "a benchmark reporting only its aggregates is checked by its median"

write_table 10 3 6 5
sed -i 's/BM_B_Flat\/200/BM_Gone/' "$work/table"
expect 2 "a benchmark the executable lacks is an error"

write_table 0 0 0 0
expect 0 "--record" --record
expected=$(printf 'a\tBM_A_Keld\tBM_A_Flat\t11\t-')
grep -qxF "$expected" "$work/table" || { echo "FAILED: --record wrote no 11 for a"; failures=$((failures + 1)); }
expect 0 "the recorded table passes"

printf 'a\tBM_A_Keld\tBM_A_Flat\t10\n' >"$work/table"
expect 2 "a row without five columns is an error"

if [[ $failures -ne 0 ]]; then
  echo "bench-check-test: $failures failure(s)"
  exit 1
fi
echo "bench-check-test: all passed"
