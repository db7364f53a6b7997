#include "framework/stats/StatOrder.h"

#include <memory>

#include "engine/core/object/NameLess.h"
#include "framework/stats/StatModification.h"

namespace keld {

namespace {

struct LeaseStack {
    std::vector<std::unique_ptr<std::vector<StatModification*>>> buffers;
    size_t depth = 0;
};

LeaseStack& leaseStack() {
    static auto* s = new LeaseStack;  // never destroyed
    return *s;
}

// Insertion keeps list order within a key.
void insertInOrder(std::vector<StatModification*>& out, StatModification* m) {
    const int32_t key = statOrderKey(*m);
    size_t at = out.size();
    while (at > 0 && statOrderKey(*out[at - 1]) > key) --at;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), m);
}

}  // namespace

int32_t statOrderKey(const StatModification& m) {
    return m.isPercent && m.order == -1 ? StatModification::defaultPercentOrder : m.order;
}

StatOrderLease::StatOrderLease() {
    LeaseStack& s = leaseStack();
    if (s.depth == s.buffers.size()) s.buffers.push_back(std::make_unique<std::vector<StatModification*>>());
    list_ = s.buffers[s.depth++].get();
    list_->clear();
}

StatOrderLease::~StatOrderLease() { --leaseStack().depth; }

std::vector<StatModification*>& StatOrderLease::gather(const std::vector<StatModification*>& listed,
                                                       std::string_view statName, const StatModification* skipped) {
    std::vector<StatModification*>& out = *list_;
    out.clear();
    for (StatModification* m : listed) {
        if (m == skipped || !sameName(m->statName, statName)) continue;
        insertInOrder(out, m);
    }
    return out;
}

std::vector<StatModification*>& StatOrderLease::gatherOf(const std::vector<StatModification*>& ofStat,
                                                         const StatModification* skipped) {
    std::vector<StatModification*>& out = *list_;
    out.clear();
    for (StatModification* m : ofStat) {
        if (m != skipped) insertInOrder(out, m);
    }
    return out;
}

}  // namespace keld
