#!/usr/bin/env python3
"""Pairs the engine's benchmarks with their peers' from one run and prints the
ratios of the medians (peer time / ours: above 1 means the engine is faster).

    scripts/bench.sh --benchmark_filter=_Keld\\|_Rapid --benchmark_out=out.json
    scripts/bench-ratios.py out.json

Benchmarks are named BM_<case>_<who>; <who> is Keld for the engine's side.
"""
import json
import sys
from collections import defaultdict


def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    medians = defaultdict(dict)  # (case, params) -> who -> seconds
    counters = {}
    for run in runs:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        name = run.get("run_name", run["name"])
        base, _, params = name.partition("/")
        case, _, who = base.rpartition("_")
        if not case:
            continue
        medians[(case, params)][who] = run["real_time"]
        for key in ("heapPerTextByte",):
            if key in run:
                counters[(case, params, who)] = run[key]
    for (case, params), times in sorted(medians.items()):
        ours = times.get("Keld")
        if ours is None:
            continue
        label = case + ("/" + params if params else "")
        for who, time in sorted(times.items()):
            extra = ""
            if (case, params, who) in counters:
                extra = "  heap/text %.2f" % counters[(case, params, who)]
            if who == "Keld":
                print("%-50s %-28s %s" % (label, "Keld", extra))
            else:
                print("%-50s %-28s %.2fx%s" % (label, who, time / ours, extra))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/dev/stdin")
