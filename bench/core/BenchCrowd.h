#pragma once
// Crowd sizes of the benchmarks that build fighters and combatants. The
// sanitized test tree only guards their ratios, and there building one
// combatant costs tens of milliseconds, most of the guard's time: it builds a
// fifth of each crowd (engine and peer alike). The optimised tree measures
// the whole crowd.

namespace keld::bench {

constexpr int crowd(int whole) {
#if defined(KELD_BENCH_SANITIZED_ENGINE)
    return whole >= 5 ? whole / 5 : whole;
#else
    return whole;
#endif
}

}  // namespace keld::bench
