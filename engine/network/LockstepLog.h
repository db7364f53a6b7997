#pragma once
// The lockstep's trace lines, oldest first, in a ring: a line past the limit
// takes the oldest one's place, so the log never holds more than its limit
// and, once full, reuses the storage of the lines it drops.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

class LockstepLog {
public:
    // Appends, first dropping the oldest lines while `limit` or more are
    // held; nothing with a limit of 0 or less.
    void add(std::string_view text, int limit);
    // Drops the oldest lines while more than `limit` are held.
    void trimTo(int limit);
    void clear();
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Oldest first.
    const std::string& line(size_t index) const { return slots_[(first_ + index) % slots_.size()]; }

private:
    void dropOldest();

    std::vector<std::string> slots_;
    size_t first_ = 0;
    size_t count_ = 0;
};

}  // namespace keld
