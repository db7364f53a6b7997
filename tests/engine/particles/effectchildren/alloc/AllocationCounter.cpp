// The engine's allocation counter, shared with the core allocation suite.
#include "engine/core/alloc/AllocationCounter.cpp"
