#pragma once
// Hand-over between threads: one side waits, the other posts int values that
// the waiter receives oldest first.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace keld {

class ThreadSignal {
public:
    ThreadSignal() = default;
    ThreadSignal(const ThreadSignal&) = delete;
    ThreadSignal& operator=(const ThreadSignal&) = delete;

    // Blocks until a value is there and returns the oldest one. With reset,
    // values posted before the call are dropped first, so only a post made
    // after it ends the wait.
    int wait(bool reset = false);
    // The same, but gives up after `seconds` of the process clock and then
    // returns nothing. A bound of 0 or less only takes a value already there.
    std::optional<int> waitFor(double seconds, bool reset = false);

    // Appends a value and wakes one waiter.
    void post(int value);
    // True while a thread waits on this signal.
    bool isWaiting() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<int> values_;
    int waiters_ = 0;
};

}  // namespace keld
