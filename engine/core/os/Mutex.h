#pragma once
// The engine's locks: `Mutex` (recursive, blocking), `ScopedLock` (holds a Mutex
// for a scope) and `ThreadLock` (recursive, yields while it waits).

#include <atomic>
#include <mutex>
#include <thread>

namespace keld {

// Recursive lock: the thread that holds it may take it again, and it is free
// once every take has been given back. Keeps its owner, hold count and the
// number of threads waiting for it.
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    // Gives back one take. Unlocking a Mutex the caller does not hold is a
    // broken invariant and stops the program.
    void unlock();

    bool isHeldByCurrentThread() const;
    // Takes held by the owner; 0 when free.
    int holdCount() const { return holds_.load(std::memory_order_relaxed); }
    // Threads blocked in lock() right now.
    int waitingCount() const { return waiting_.load(std::memory_order_relaxed); }

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    std::atomic<int> holds_{0};
    std::atomic<int> waiting_{0};
};

// Locks a Mutex for the lifetime of the guard.
class ScopedLock {
public:
    explicit ScopedLock(Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
    ~ScopedLock() { mutex_.unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Mutex& mutex_;
};

// Recursive lock that waits by yielding the processor instead of sleeping in
// the kernel; meant for short critical sections such as the sound lock.
class ThreadLock {
public:
    ThreadLock() = default;
    ThreadLock(const ThreadLock&) = delete;
    ThreadLock& operator=(const ThreadLock&) = delete;

    // Returns once the lock is free or already held by the caller.
    void lock();
    // Lowers the hold count and frees the lock at zero. Unlocking a lock the
    // caller does not hold stops the program.
    void unlock();

    bool isHeldByCurrentThread() const;
    int holdCount() const { return holds_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::thread::id> owner_{};
    std::atomic<int> holds_{0};
};

}  // namespace keld
