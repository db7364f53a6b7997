// The allocation counter of the engine's allocation tests, compiled into this
// executable too: replacing operator new must stay out of the suites that
// rely on AddressSanitizer's allocator.
#include "engine/core/alloc/AllocationCounter.cpp"
