#!/usr/bin/env bash
# Installs what is missing, builds the thread stress tests with
# ThreadSanitizer and runs them, then builds everything with AddressSanitizer
# and UndefinedBehaviorSanitizer and runs every test through ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"

if compgen -G "$root/tests/tsan/*.cpp" >/dev/null; then
  # ThreadSanitizer cannot share a build with AddressSanitizer.
  cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKELD_SANITIZE=thread >/dev/null
  cmake --build "$root/build/tsan" -j "$jobs" --target test_tsan
  # Some kernels randomise mmap too widely for TSan's shadow memory.
  TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
    setarch "$(uname -m)" -R "$root/build/tsan/tests/test_tsan"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The engine is linked once, as a shared library, for the many test
# executables; benchmarks are not built here (scripts/bench.sh builds them).
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKELD_SANITIZE=address,undefined -DKELD_SHARED_ENGINE=ON -DKELD_BENCH=OFF >/dev/null
cmake --build "$root/build/test" -j "$jobs"
cd "$root/build/test"
ctest --output-on-failure -j "$jobs" -LE tsan
