// Loading windows destroyed by the game thread while the main thread runs
// their loading calls: no call touches a freed window, and each window's
// destructor waits for its running call.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/os/WorkQueues.h"
#include "engine/ui/windows/LoadingWindow.h"

namespace keld {
namespace {

std::atomic<int> gLoadingThreadCalls{0};

class LoadingThreadWindow : public LoadingWindow {
public:
    // Writes the window's own memory for a while: a freed window shows up
    // as a use after free or a race with the destructor.
    void finishLoading() override {
        for (int i = 0; i < 200; ++i) work[size_t(i) % work.size()] += i;
        gLoadingThreadCalls.fetch_add(1);
    }
    std::vector<int> work = std::vector<int>(64, 0);
};

TEST(LoadingWindowThreadTest, WindowsDestroyedWhileTheirLoadingRuns) {
    resetWorkQueues();
    std::atomic<bool> done{false};
    std::thread mainThread([&] {
        while (!done.load()) {
            drainThreadQueue(0);
            std::this_thread::yield();
        }
        drainThreadQueue(0);
    });
    int opened = 0;
    for (int round = 0; round < 300; ++round) {
        auto* window = new LoadingThreadWindow();
        // The end of the fade-in queues the loading call.
        window->finishOpen(nullptr);
        ++opened;
        // Destroyed at once, a little later, or once its call has run.
        if (round % 3 == 1) std::this_thread::yield();
        if (round % 3 == 2) {
            for (int spin = 0; spin < 1000 && queuedWorkCount(0) > 0; ++spin) std::this_thread::yield();
        }
        window->destroy(false);
    }
    done.store(true);
    mainThread.join();
    EXPECT_LE(gLoadingThreadCalls.load(), opened);
    EXPECT_EQ(queuedWorkCount(0), 0);
    resetWorkQueues();
}

}  // namespace
}  // namespace keld
