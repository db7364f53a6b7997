// Trees read on one thread and freed on others while the reader goes on.
// Run under ThreadSanitizer: a slab freed while a block of it is still being
// written or read shows up as a race or a use after free.

#include "engine/core/os/SlabHeap.h"
#include "engine/data/Data2.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SlabHeapStress, TreesReadHereAndFreedElsewhere) {
    const size_t before = keld::SlabHeap::liveSlabs();
    std::mutex lock;
    std::condition_variable ready;
    std::deque<keld::Data2> queue;
    bool done = false;
    std::atomic<int> wrong{0};

    std::vector<std::thread> freers;
    for (int t = 0; t < 3; ++t) {
        freers.emplace_back([&] {
            for (;;) {
                keld::Data2 tree;
                {
                    std::unique_lock<std::mutex> guard(lock);
                    ready.wait(guard, [&] { return done || !queue.empty(); });
                    if (queue.empty()) return;
                    tree = std::move(queue.front());
                    queue.pop_front();
                }
                const keld::Data2* name = tree.find("name");
                if (!name || name->stringValue().rfind("a name long enough for the heap ", 0) != 0) wrong.fetch_add(1);
                tree.member("added").setString("edited on another thread, past the short size");
            }
        });
    }
    std::thread reader([&] {
        for (int k = 0; k < 3000; ++k) {
            const std::string text = R"({"name":"a name long enough for the heap )" + std::to_string(k) +
                                     R"(","list":[1,2,"three",{"four":[4]}],"k":)" + std::to_string(k) + "}";
            keld::Data2 tree;
            if (!tree.parse(text)) wrong.fetch_add(1);
            std::lock_guard<std::mutex> guard(lock);
            queue.push_back(std::move(tree));
            ready.notify_one();
        }
    });
    reader.join();
    {
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    ready.notify_all();
    for (auto& f : freers) f.join();
    EXPECT_EQ(wrong.load(), 0);
    // The reader thread's slab went back when the thread ended.
    EXPECT_EQ(keld::SlabHeap::liveSlabs(), before);
}

}  // namespace
