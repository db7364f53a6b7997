#include "relay/common/RecursiveSpinLock.h"

#include <thread>

namespace RelayKit::Common {

namespace {

// A thread's identity: the address of a thread-local byte, never 0.
uintptr_t currentThreadToken() {
    thread_local char token;
    return reinterpret_cast<uintptr_t>(&token);
}

}  // namespace

void RecursiveSpinLock::lock() {
    const uintptr_t self = currentThreadToken();
    if (owner_.load(std::memory_order_relaxed) != self) {
        unsigned spins = 0;
        uintptr_t expected = 0;
        while (!owner_.compare_exchange_weak(expected, self, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
            expected = 0;
            // With more threads than cores a holder that lost its core gets
            // it back sooner when the waiters step aside now and then.
            if (++spins % 16 == 0) std::this_thread::yield();
        }
    }
    ++count_;
}

void RecursiveSpinLock::unlock() {
    if (--count_ == 0) owner_.store(0, std::memory_order_release);
}

}  // namespace RelayKit::Common
