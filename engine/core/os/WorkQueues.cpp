#include "engine/core/os/WorkQueues.h"

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/os/Log.h"
#include "engine/core/os/Mutex.h"

namespace keld {
namespace {

using Work = std::function<void()>;

struct WorkQueue {
    Mutex lock;
    std::vector<Work> items;
};

struct WorkQueues {
    WorkQueue queues[kWorkQueueCount];
    std::atomic<std::thread::id> mainThread{};
    std::atomic<std::thread::id> gameThread{};
};

WorkQueues& queues() {
    static auto* q = new WorkQueues;  // never destroyed: other threads may queue during exit
    return *q;
}

bool validKind(int kind) { return kind >= 0 && kind < kWorkQueueCount; }

bool isRecordedThread(const std::atomic<std::thread::id>& recorded) {
    const std::thread::id id = recorded.load(std::memory_order_acquire);
    return id != std::thread::id() && id == std::this_thread::get_id();
}

}  // namespace

bool runOnThread(int kind, std::function<void()> work) {
    if (!validKind(kind) || !work) {
        KELD_LOG_ERROR("runOnThread: dropped work for kind %d", kind);
        return false;
    }
    WorkQueues& q = queues();
    if ((kind == kWorkMainThread && isRecordedThread(q.mainThread)) ||
        (kind == kWorkGameThread && isRecordedThread(q.gameThread))) {
        work();
        return true;
    }
    WorkQueue& queue = q.queues[kind];
    ScopedLock guard(queue.lock);
    queue.items.push_back(std::move(work));
    return false;
}

int drainThreadQueue(int kind) {
    if (!validKind(kind)) return 0;
    WorkQueue& queue = queues().queues[kind];
    std::vector<Work> taken;
    {
        ScopedLock guard(queue.lock);
        taken.swap(queue.items);
    }
    for (Work& work : taken) work();
    return static_cast<int>(taken.size());
}

int queuedWorkCount(int kind) {
    if (!validKind(kind)) return 0;
    WorkQueue& queue = queues().queues[kind];
    ScopedLock guard(queue.lock);
    return static_cast<int>(queue.items.size());
}

void recordMainThread() { queues().mainThread.store(std::this_thread::get_id(), std::memory_order_release); }
void recordGameThread() { queues().gameThread.store(std::this_thread::get_id(), std::memory_order_release); }
void clearGameThread() { queues().gameThread.store(std::thread::id(), std::memory_order_release); }
bool isMainThread() { return isRecordedThread(queues().mainThread); }
bool isGameThread() { return isRecordedThread(queues().gameThread); }

void resetWorkQueues() {
    WorkQueues& q = queues();
    q.mainThread.store(std::thread::id());
    q.gameThread.store(std::thread::id());
    for (WorkQueue& queue : q.queues) {
        std::vector<Work> dropped;
        ScopedLock guard(queue.lock);
        dropped.swap(queue.items);
    }
}

}  // namespace keld
