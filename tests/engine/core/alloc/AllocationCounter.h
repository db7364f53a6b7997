#pragma once
#include <functional>

// Runs `work` once to warm up, then 100 times, and returns how many heap
// allocations those 100 runs made.
long countAllocations(const std::function<void()>& work);
