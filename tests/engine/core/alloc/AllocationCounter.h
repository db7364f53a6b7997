#pragma once
#include <functional>

// Runs `work` once to warm up, then 100 times, and returns how many heap
// allocations those 100 runs made.
long countAllocations(const std::function<void()>& work);

// Makes exactly one heap allocation that an optimised build keeps: the
// counter's own check (a plain `delete new int(1)` is removed by the compiler).
void allocateOnce();
