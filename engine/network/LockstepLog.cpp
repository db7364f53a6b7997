#include "engine/network/LockstepLog.h"

#include <algorithm>

namespace keld {

void LockstepLog::add(std::string_view text, int limit) {
    if (limit <= 0) return;
    while (count_ > 0 && count_ >= static_cast<size_t>(limit)) dropOldest();
    if (count_ == slots_.size()) {
        // Full storage: put the lines in order and grow at the end.
        std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(first_), slots_.end());
        first_ = 0;
        slots_.emplace_back();
    }
    slots_[(first_ + count_) % slots_.size()].assign(text);
    ++count_;
}

void LockstepLog::trimTo(int limit) {
    const size_t keep = limit > 0 ? static_cast<size_t>(limit) : 0;
    while (count_ > keep) dropOldest();
}

void LockstepLog::clear() {
    while (count_ > 0) dropOldest();
    first_ = 0;
}

void LockstepLog::dropOldest() {
    // Cleared, not freed: the slot's storage serves a later line.
    slots_[first_].clear();
    first_ = (first_ + 1) % slots_.size();
    --count_;
}

}  // namespace keld
