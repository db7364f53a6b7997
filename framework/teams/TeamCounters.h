#pragma once
// Named counters per owner number (a team or player) for the length of a
// battle, such as the kills the tutorial tips look at. Game thread only.

#include <cstdint>
#include <string_view>

namespace keld {

// Adds the amount, creating the owner and the counter at 0 when missing.
void addTeamCounter(int32_t owner, std::string_view name, float amount);
// 0 when the owner or the counter is missing; creates nothing.
float getTeamCounter(int32_t owner, std::string_view name);
// Removes every owner and counter.
void clearTeamCounters();
// Owners that hold counters.
int32_t teamCounterOwnerCount();

}  // namespace keld
