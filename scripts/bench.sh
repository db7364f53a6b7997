#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them. Arguments go to Google Benchmark
# (for example --benchmark_filter=Pool). Cases measured against a peer library
# are named BM_<case>_Keld and BM_<case>_<peer> and repeated; for the ratios:
#   scripts/bench.sh --benchmark_out=out.json && scripts/bench-ratios.py out.json
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELD_TESTS=OFF -DKELD_BENCH=ON >/dev/null
cmake --build "$root/build/bench" --target keld_bench
exec "$root/build/bench/bench/keld_bench" "$@"
