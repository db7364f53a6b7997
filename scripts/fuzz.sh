#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one: scripts/fuzz.sh <name> [libFuzzer args].
# Example: scripts/fuzz.sh base64_decode -max_total_time=60
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=${1:?fuzz target name, e.g. base64_decode}; shift
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELD_FUZZ=ON -DKELD_SANITIZE=address,undefined >/dev/null
cmake --build "$root/build/fuzz" --target keld_fuzz
mkdir -p "$root/build/fuzz/corpus/$name"
# libsquish (the DDS target) is built with OpenMP; a thread team per run only
# slows the fuzzer and muddles its reports.
export OMP_NUM_THREADS=1
exec "$root/build/fuzz/fuzz/keld_fuzz" "$name" "$root/build/fuzz/corpus/$name" "$root/fuzz/corpus/$name" "$@"
