#pragma once
// Process-wide ids for things that need a name no other thing of the run has
// (stat modifications, equipment entries, item sources).

#include <cstdint>

namespace keld {

// Raises the process-wide counter by one and returns the new value: 1 first,
// never repeated during a run. Safe from any thread.
int32_t nextUniqueId();

}  // namespace keld
