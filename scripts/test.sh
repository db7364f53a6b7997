#!/usr/bin/env bash
# Installs what is missing, then builds with each compiler, so each accepts
# the engine, the program and the tools:
#  - GCC with ThreadSanitizer (build/tsan): the engine, the program and the
#    thread stress tests, which run;
#  - clang with AddressSanitizer and UndefinedBehaviorSanitizer (build/test):
#    everything, the benchmarks included; every test runs through ctest (each
#    test executable whole, its cases shuffled), every fuzz target is built
#    with libFuzzer and fuzzes a few seconds past its seed corpus, and the
#    benchmark guard checks the paired benchmarks' ratios.
# Both trees are unity builds. A table of each phase's time ends the run,
# failed or not, so a slow phase shows in every log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

phase_names=()
phase_times=()
phase_cpus=()
phase_start=0
phase_cpu_start=0
# Times in milliseconds. CPU time is what the run's commands used (user and
# system), which a busy machine does not inflate as it does the wall time.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
times_file=$(mktemp)
# Sets cpu_now. The builtin runs in this shell, never in a subshell (nor a
# command substitution): only this shell's children count.
cpu_now=0
read_cpu() {
  times >"$times_file"
  local line re='([0-9]+)m([0-9]+)\.([0-9]+)s ([0-9]+)m([0-9]+)\.([0-9]+)s'
  line=$(tail -n 1 "$times_file")
  [[ $line =~ $re ]] || return 0
  local r=("${BASH_REMATCH[@]}")
  cpu_now=$(((10#${r[1]} + 10#${r[4]}) * 60000 + (10#${r[2]} + 10#${r[5]}) * 1000 + 10#${r[3]:0:3} + 10#${r[6]:0:3}))
}
begin_phase() { phase_start=$(now_ms); read_cpu; phase_cpu_start=$cpu_now; current_phase=$1; }
end_phase() {
  phase_names+=("$current_phase")
  phase_times+=($(($(now_ms) - phase_start)))
  read_cpu
  phase_cpus+=($((cpu_now - phase_cpu_start)))
  current_phase=""
}
print_phases() {
  local status=$?
  [[ -n "${current_phase:-}" ]] && end_phase
  rm -f "$times_file"
  [[ -n "${run_tmp:-}" ]] && rm -rf "$run_tmp"
  local total=0 total_cpu=0 i ms cpu
  echo
  echo "phase                      seconds  cpu seconds"
  for i in "${!phase_names[@]}"; do
    ms=${phase_times[$i]}
    cpu=${phase_cpus[$i]}
    printf '%-26s %5d.%d  %7d.%d\n' "${phase_names[$i]}" $((ms / 1000)) $((ms % 1000 / 100)) \
      $((cpu / 1000)) $((cpu % 1000 / 100))
    total=$((total + ms))
    total_cpu=$((total_cpu + cpu))
  done
  printf '%-26s %5d.%d  %7d.%d   (%s cores%s)\n' "total" $((total / 1000)) $((total % 1000 / 100)) \
    $((total_cpu / 1000)) $((total_cpu % 1000 / 100)) "$jobs" \
    "$([[ $status -ne 0 ]] && echo ", failed: $status")"
  [[ -n "${label_times:-}" ]] && echo "test time by label (seconds x processes):" && echo "$label_times"
  exit "$status"
}
trap print_phases EXIT

begin_phase "install"
"$root/scripts/install-deps.sh"
end_phase

# The tests' scratch folders (a combat test's bundle of stand-in files, made
# and removed again for each test; saves, caches) go to a folder of this
# run's own in memory where there is one: creating and removing files on
# disk was about a twentieth of the game tests' time. Removed at the end.
# Only with room to spare: a container's /dev/shm can be a few megabytes.
shm_free_kb=$(df --output=avail -k /dev/shm 2>/dev/null | tail -1 || echo 0)
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm && "${shm_free_kb:-0}" =~ ^[0-9]+$ ]] &&
   (( shm_free_kb >= 2 * 1024 * 1024 )) && run_tmp=$(mktemp -d /dev/shm/keld-test.XXXXXX); then
  export TMPDIR=$run_tmp
fi

# ThreadSanitizer cannot share a build with AddressSanitizer. The engine is
# linked once, as a shared library, for the many executables. Unoptimised,
# with line tables only: a quarter quicker to build than -O1, the stress tests
# run as fast, and reports still name lines. Only the stress tests are built
# here besides the engine, the program and the tools; every other test is
# built once, in the clang tree. Both trees link with lld: the engine's shared
# library in a third to a half of ld.bfd's time, each executable in half.
begin_phase "tsan: configure"
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKELD_SANITIZE=thread \
  -DKELD_SHARED_ENGINE=ON -DKELD_BENCH=OFF -DKELD_TEST_SET=stress -DKELD_LINKER=lld -DKELD_UNITY=ON >/dev/null
end_phase
begin_phase "tsan: build"
cmake --build "$root/build/tsan" -j "$jobs"
end_phase
if [[ -x "$root/build/tsan/tests/test_tsan" ]]; then
  begin_phase "tsan: stress tests"
  # Some kernels randomise mmap too widely for TSan's shadow memory.
  TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
    setarch "$(uname -m)" -R "$root/build/tsan/tests/test_tsan"
  end_phase
fi

# clang 14's sanitizers misread the dynamic TLS blocks of libraries loaded
# with dlopen (Mesa's drivers) on this glibc, and LeakSanitizer's exit check
# then crashes scanning a bogus range. Without the __tls_get_addr hook those
# blocks are still found, as heap chunks reached from the thread's vector.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Mesa's software driver leaks what it builds for framebuffer-fetch programs
# it takes from its shader cache (app/gl-driver-leaks.supp says what); the
# suppression names only that driver.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/app/gl-driver-leaks.supp}
# Mesa keeps the shaders it has built (the software driver's machine code
# too) in a disk cache, so each test process after the first that builds a
# shader finds it there: a fifth of a Mesa suite's time. The cache lives in the
# build tree, used whatever HOME is, and a fresh tree starts it empty.
export MESA_SHADER_CACHE_DIR=${MESA_SHADER_CACHE_DIR:-$root/build/test/mesa-shader-cache}
# The software driver starts a rasterising thread per online core, whatever
# the process may run on, and they wait on each other for every tile: pinned
# to two cores of a larger machine a Mesa suite spends half its CPU time so.
# One thread draws the same pixels; the tests run side by side anyway.
export LP_NUM_THREADS=${LP_NUM_THREADS:-1}
# libsquish runs on OpenMP, whose idle threads spin: one thread.
export OMP_NUM_THREADS=${OMP_NUM_THREADS:-1}
# A tree configured earlier with another compiler cannot be switched in place.
if [[ -f "$root/build/test/CMakeCache.txt" ]] &&
  ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' "$root/build/test/CMakeCache.txt"; then
  rm -rf "$root/build/test"
fi
# Line tables only here too: sanitizer reports keep their file:line stacks,
# and compiling and linking without the full debug info is cheaper. The fuzz
# runs here are a second each: the engine keeps libFuzzer's edge counters but
# not its comparison hooks, which would slow every test a fifth and add no
# coverage in such a run (scripts/fuzz.sh, for long runs, keeps them).
begin_phase "test: configure"
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
  -DKELD_SANITIZE=address,undefined -DKELD_FUZZ=ON -DKELD_FUZZ_COMPARISONS=OFF -DKELD_SHARED_ENGINE=ON \
  -DKELD_VERIFY_WORLD_MARKS=ON -DKELD_BENCH=ON -DKELD_TEST_SET=all -DKELD_LINKER=lld -DKELD_UNITY=ON \
  -DKELD_TEST_WHOLE=ON >/dev/null
end_phase
begin_phase "test: build"
cmake --build "$root/build/test" -j "$jobs"
end_phase
cd "$root/build/test"
# Every test runs once: a test that fails only now and then is a fault to
# mend, not to rerun.
# Each test executable runs whole, its cases shuffled in one process, so a
# case that leaves global state behind fails here. The order's seed is fixed
# (GTEST_RANDOM_SEED overrides it): a tree runs the same order wherever it is
# tested, and the order changes only with the tests themselves.
export GTEST_RANDOM_SEED=${GTEST_RANDOM_SEED:-4242}
echo "test order seed: GTEST_RANDOM_SEED=$GTEST_RANDOM_SEED (./build/test/tests/<executable> --gtest_shuffle repeats it)"
# The fuzz targets run beside the other tests, so neither waits on the
# other's slowest; ctest's label summary gives each its share. So does the
# benchmark guard (bench/CMakeLists.txt): the paired benchmarks' ratios
# against those recorded for this sanitized tree in bench/ratios.tsv, after
# its own check. Ratios, not times, so a busy machine does not trip it; one
# process on one core while the other runs the other tests.
begin_phase "test: tests and fuzzing"
ctest_status=0
ctest --output-on-failure -j "$jobs" -LE tsan | tee "$root/build/test/ctest.log" || ctest_status=$?
end_phase
label_times=$(sed -n '/^Label Time Summary/,/^$/p' "$root/build/test/ctest.log" | grep -E '^(unit|fuzz|bench) ' || true)
# The guard's table, pass or fail.
echo
echo "benchmark guard:"
sed -n '/^[0-9]*\/[0-9]* Test: bench_ratio_guard$/,/^<end of output>$/p' \
  "$root/build/test/Testing/Temporary/LastTest.log" | sed -n '/^pair (/,/^<end of output>$/p' | grep -v '^<end of output>$' || true
exit "$ctest_status"
