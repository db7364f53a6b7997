#include "engine/core/os/Thread.h"

#include <pthread.h>

#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"

namespace keld {
namespace {

// What the thread and its joiner share.
struct Finish {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

struct Entry {
    std::string name;
    std::thread thread;
    std::shared_ptr<Finish> finish;
    bool joining = false;
};

struct Registry {
    std::mutex mutex;
    std::map<ThreadHandle, Entry> threads;
    ThreadHandle next = 1;
};

Registry& registry() {
    static auto* r = new Registry;  // never destroyed: threads may end during exit
    return *r;
}

}  // namespace

ThreadHandle startThread(std::function<void(void*)> function, void* argument, std::string_view name) {
    if (!function) return 0;
    auto finish = std::make_shared<Finish>();
    std::string threadName(name);
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    std::thread thread;
    try {
        thread = std::thread([function = std::move(function), argument, finish, threadName] {
            // Linux keeps 15 bytes and a terminator.
            pthread_setname_np(pthread_self(), threadName.substr(0, 15).c_str());
            function(argument);
            std::lock_guard<std::mutex> lock(finish->mutex);
            finish->finished = true;
            finish->done.notify_all();
        });
    } catch (const std::system_error& e) {
        KELD_LOG_ERROR("cannot start thread %s: %s", threadName.c_str(), e.what());
        return 0;
    }
    const ThreadHandle handle = r.next++;
    r.threads.emplace(handle, Entry{threadName, std::move(thread), finish, false});
    return handle;
}

bool joinThread(ThreadHandle handle, double timeoutSeconds) {
    Registry& r = registry();
    std::shared_ptr<Finish> finish;
    {
        std::lock_guard<std::mutex> guard(r.mutex);
        auto it = r.threads.find(handle);
        if (it == r.threads.end() || it->second.joining) return false;
        if (it->second.thread.get_id() == std::this_thread::get_id()) {
            KELD_LOG_ERROR("thread %s cannot join itself", it->second.name.c_str());
            return false;
        }
        it->second.joining = true;
        finish = it->second.finish;
    }
    bool finished;
    {
        std::unique_lock<std::mutex> lock(finish->mutex);
        finished = waitOnClock(lock, finish->done, timeoutSeconds, [&] { return finish->finished; });
    }
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(r.mutex);
        auto it = r.threads.find(handle);
        if (!finished) {
            it->second.joining = false;
            return false;
        }
        thread = std::move(it->second.thread);
        r.threads.erase(it);
    }
    thread.join();  // the body has returned; this only collects the thread
    return true;
}

std::string threadName(ThreadHandle handle) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto it = r.threads.find(handle);
    return it == r.threads.end() ? std::string() : it->second.name;
}

namespace {

void sleepFor(double seconds) {
    if (!(seconds > 0)) return;
    const Clock& clock = processClock();
    const double deadline = clock.steadySeconds() + seconds;
    for (;;) {
        const auto slice = clock.waitSlice(deadline - clock.steadySeconds());
        if (slice.count() <= 0) return;
        std::this_thread::sleep_for(slice);
    }
}

}  // namespace

void sleepSeconds(float seconds) { sleepFor(static_cast<double>(seconds)); }

void sleepMicroseconds(float microseconds) {
    if (!(microseconds > 0)) return;
    sleepFor(std::ceil(static_cast<double>(microseconds)) / 1e6);
}

}  // namespace keld
