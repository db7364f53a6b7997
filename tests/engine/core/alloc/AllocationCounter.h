#pragma once
#include <functional>

// Runs `work` once to warm up, then `runs` times (100 unless a heavy frame
// asks for fewer), and returns how many heap allocations those runs made.
long countAllocations(const std::function<void()>& work, int runs = 100);

// Makes exactly one heap allocation that an optimised build keeps: the
// counter's own check (a plain `delete new int(1)` is removed by the compiler).
void allocateOnce();
