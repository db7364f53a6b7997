#pragma once
// A recursive busy-wait lock for the relay client's allocation pools: their
// critical sections are a few pointer moves, shorter than a mutex's sleep.

#include <atomic>
#include <cstdint>

namespace RelayKit::Common {

class RecursiveSpinLock {
public:
    void lock();
    void unlock();

private:
    std::atomic<uintptr_t> owner_{0};  // 0: free
    uint32_t count_ = 0;               // written by the owner only
};

class SpinLockGuard {
public:
    explicit SpinLockGuard(RecursiveSpinLock& lock) : lock_(lock) { lock_.lock(); }
    ~SpinLockGuard() { lock_.unlock(); }
    SpinLockGuard(const SpinLockGuard&) = delete;
    SpinLockGuard& operator=(const SpinLockGuard&) = delete;

private:
    RecursiveSpinLock& lock_;
};

}  // namespace RelayKit::Common
