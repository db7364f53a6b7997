#pragma once
// The application order of a stat's modifications, gathered into reused
// buffers so that a recomputation allocates nothing once warmed.

#include <cstdint>
#include <string_view>
#include <vector>

namespace keld {

class StatModification;

// The group a modification is applied in.
int32_t statOrderKey(const StatModification& modification);

// A buffer of the process-wide stack, taken for the lifetime of the lease;
// nested leases (a recomputation of another holder from a listener) take
// the next buffer.
class StatOrderLease {
public:
    StatOrderLease();
    ~StatOrderLease();
    StatOrderLease(const StatOrderLease&) = delete;
    StatOrderLease& operator=(const StatOrderLease&) = delete;

    // Fills the buffer with the listed modifications of the stat except
    // `skipped`, by ascending key, in list order within a key.
    std::vector<StatModification*>& gather(const std::vector<StatModification*>& listed, std::string_view statName,
                                           const StatModification* skipped);
    // The same from the stat's own modifications (all of that stat, in list
    // order).
    std::vector<StatModification*>& gatherOf(const std::vector<StatModification*>& ofStat,
                                             const StatModification* skipped);
    std::vector<StatModification*>& list() { return *list_; }

private:
    std::vector<StatModification*>* list_;
};

}  // namespace keld
