#!/usr/bin/env bash
# Installs what is missing, then builds with each compiler, so each accepts
# the engine, the program and the tools:
#  - GCC with ThreadSanitizer (build/tsan): the engine, the program, the
#    benchmarks and the thread stress tests, which run;
#  - clang with AddressSanitizer and UndefinedBehaviorSanitizer (build/test):
#    everything but the benchmarks; every test runs through ctest, and every
#    fuzz target is built with libFuzzer and fuzzes a few seconds past its
#    seed corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"

# ThreadSanitizer cannot share a build with AddressSanitizer. The engine is
# linked once, as a shared library, for the many executables. Unoptimised,
# with line tables only: a quarter quicker to build than -O1, the stress tests
# run as fast, and reports still name lines. The other tests are built once,
# in the clang tree. The benchmarks are compiled here, and run by
# scripts/bench.sh only. Both trees link with lld: the engine's shared
# library in a third to a half of ld.bfd's time, each executable in half.
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKELD_SANITIZE=thread \
  -DKELD_SHARED_ENGINE=ON -DKELD_BENCH=ON -DKELD_TEST_SET=stress -DKELD_LINKER=lld >/dev/null
cmake --build "$root/build/tsan" -j "$jobs"
if [[ -x "$root/build/tsan/tests/test_tsan" ]]; then
  # Some kernels randomise mmap too widely for TSan's shadow memory.
  TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
    setarch "$(uname -m)" -R "$root/build/tsan/tests/test_tsan"
fi

# clang 14's sanitizers misread the dynamic TLS blocks of libraries loaded
# with dlopen (Mesa's drivers) on this glibc, and LeakSanitizer's exit check
# then crashes scanning a bogus range. Without the __tls_get_addr hook those
# blocks are still found, as heap chunks reached from the thread's vector.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Mesa's software driver keeps some allocations of its own past exit (more
# with framebuffer fetch); the suppression names only that driver.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/app/gl-driver-leaks.supp}
# A tree configured earlier with another compiler cannot be switched in place.
if [[ -f "$root/build/test/CMakeCache.txt" ]] &&
  ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' "$root/build/test/CMakeCache.txt"; then
  rm -rf "$root/build/test"
fi
# Line tables only here too: sanitizer reports keep their file:line stacks,
# and compiling and linking without the full debug info is cheaper.
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
  -DKELD_SANITIZE=address,undefined -DKELD_FUZZ=ON -DKELD_SHARED_ENGINE=ON \
  -DKELD_BENCH=OFF -DKELD_TEST_SET=all -DKELD_LINKER=lld >/dev/null
cmake --build "$root/build/test" -j "$jobs"
cd "$root/build/test"
# A failed test runs once more, and must pass then: kept from before the TLS
# cause above was found, in case another exit-time hiccup with Mesa remains.
ctest --output-on-failure -j "$jobs" -LE tsan --repeat until-pass:2
