#include "engine/core/os/Mutex.h"

#include "engine/core/os/Log.h"

namespace keld {

static_assert(std::atomic<std::thread::id>::is_always_lock_free, "the owner is read without a lock");

void Mutex::lock() {
    const std::thread::id me = std::this_thread::get_id();
    // Only this thread ever stores its own id, so a relaxed read that sees it
    // means we hold the lock already.
    if (owner_.load(std::memory_order_relaxed) == me) {
        holds_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    waiting_.fetch_add(1, std::memory_order_relaxed);
    mutex_.lock();
    waiting_.fetch_sub(1, std::memory_order_relaxed);
    owner_.store(me, std::memory_order_relaxed);
    holds_.store(1, std::memory_order_relaxed);
}

void Mutex::unlock() {
    fatalAssert(isHeldByCurrentThread());
    if (holds_.fetch_sub(1, std::memory_order_relaxed) > 1) return;
    owner_.store(std::thread::id{}, std::memory_order_relaxed);
    mutex_.unlock();
}

bool Mutex::isHeldByCurrentThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void ThreadLock::lock() {
    const std::thread::id me = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == me) {
        holds_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    for (;;) {
        std::thread::id expected{};
        if (owner_.compare_exchange_weak(expected, me, std::memory_order_acquire, std::memory_order_relaxed)) break;
        std::this_thread::yield();
    }
    holds_.store(1, std::memory_order_relaxed);
}

void ThreadLock::unlock() {
    fatalAssert(isHeldByCurrentThread());
    if (holds_.fetch_sub(1, std::memory_order_relaxed) > 1) return;
    owner_.store(std::thread::id{}, std::memory_order_release);
}

bool ThreadLock::isHeldByCurrentThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

}  // namespace keld
