#include "engine/core/os/ThreadSignal.h"

#include "engine/core/os/Clock.h"

namespace keld {

int ThreadSignal::wait(bool reset) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (reset) values_.clear();
    ++waiters_;
    posted_.wait(lock, [this] { return !values_.empty(); });
    --waiters_;
    int value = values_.front();
    values_.pop_front();
    return value;
}

std::optional<int> ThreadSignal::waitFor(double seconds, bool reset) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (reset) values_.clear();
    ++waiters_;
    waitOnClock(lock, posted_, seconds > 0 ? seconds : 0.0, [this] { return !values_.empty(); });
    --waiters_;
    if (values_.empty()) return std::nullopt;
    int value = values_.front();
    values_.pop_front();
    return value;
}

void ThreadSignal::post(int value) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        values_.push_back(value);
    }
    posted_.notify_one();
}

bool ThreadSignal::isWaiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiters_ > 0;
}

}  // namespace keld
