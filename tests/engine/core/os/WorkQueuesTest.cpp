#include "engine/core/os/WorkQueues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "support/BoundedWait.h"

namespace {

struct WorkQueuesTest : ::testing::Test {
    void SetUp() override { keld::resetWorkQueues(); }
    void TearDown() override { keld::resetWorkQueues(); }
};

// Runs f on a fresh thread and waits for it.
template <class F>
void onOtherThread(F&& f) {
    std::thread t(std::forward<F>(f));
    t.join();
}

TEST_F(WorkQueuesTest, RunsAtOnceOnlyOnTheRecordedThread) {
    struct Case {
        const char* name;
        int kind;
        bool mainHere;   // the test thread is recorded as the main thread
        bool gameHere;   // ... as the game thread
        bool gameOther;  // another thread is the game thread
        bool runsAtOnce;
    } cases[] = {
        {"main on main", 1, true, false, false, true},
        {"main before any main thread is recorded", 1, false, false, false, false},
        {"main from the game thread", 1, false, true, false, false},
        {"game on game", 2, false, true, false, true},
        {"game from the main thread", 2, true, false, true, false},
        {"game before the game thread runs", 2, true, false, false, false},
        {"kind 0 always queues, even on main", 0, true, true, false, false},
        {"other kinds always queue", 5, true, true, false, false},
    };
    for (const Case& c : cases) {
        keld::resetWorkQueues();
        if (c.mainHere) keld::recordMainThread();
        if (c.gameHere) keld::recordGameThread();
        if (c.gameOther) onOtherThread([] { keld::recordGameThread(); });
        int runs = 0;
        EXPECT_EQ(keld::runOnThread(c.kind, [&] { ++runs; }), c.runsAtOnce) << c.name;
        EXPECT_EQ(runs, c.runsAtOnce ? 1 : 0) << c.name;
        EXPECT_EQ(keld::queuedWorkCount(c.kind), c.runsAtOnce ? 0 : 1) << c.name;
        EXPECT_EQ(keld::drainThreadQueue(c.kind), c.runsAtOnce ? 0 : 1) << c.name;
        EXPECT_EQ(runs, 1) << c.name;
    }
}

TEST_F(WorkQueuesTest, WorkFromAnotherThreadRunsOnTheMainThreadInOrder) {
    keld::recordMainThread();
    const std::thread::id main = std::this_thread::get_id();
    std::string order;
    std::thread::id ranOn;
    onOtherThread([&] {
        EXPECT_FALSE(keld::isMainThread());
        EXPECT_FALSE(keld::runOnThread(keld::kWorkMainThread, [&] { order += 'a'; }));
        EXPECT_FALSE(keld::runOnThread(keld::kWorkMainThread, [&] {
            order += 'b';
            ranOn = std::this_thread::get_id();
        }));
    });
    EXPECT_EQ(order, "");
    EXPECT_EQ(keld::drainThreadQueue(keld::kWorkMainThread), 2);
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(ranOn, main);
}

TEST_F(WorkQueuesTest, GameThreadRunsItsOwnWorkAtOnceAndDrainsWorkFromOthers) {
    keld::recordMainThread();
    std::atomic<bool> ready{false}, stop{false};
    std::atomic<int> ranOnGame{0};
    std::atomic<bool> ranAtOnce{false};
    std::thread game([&] {
        keld::recordGameThread();
        ready = true;
        while (!stop) keld::drainThreadQueue(keld::kWorkGameThread);
        keld::clearGameThread();
    });
    ASSERT_TRUE(eventually([&] { return ready.load(); }));
    const std::thread::id gameId = game.get_id();
    // From the main thread: queued, then run by the game thread's drain.
    EXPECT_FALSE(keld::runOnThread(keld::kWorkGameThread, [&] {
        if (std::this_thread::get_id() == gameId) ++ranOnGame;
        // From the game thread itself: at once.
        ranAtOnce = keld::runOnThread(keld::kWorkGameThread, [&] { ++ranOnGame; });
    }));
    EXPECT_TRUE(eventually([&] { return ranOnGame.load() >= 2; }));
    stop = true;
    game.join();
    EXPECT_TRUE(ranAtOnce);
    EXPECT_EQ(keld::queuedWorkCount(keld::kWorkGameThread), 0);
}

TEST_F(WorkQueuesTest, WorkQueuedWhileDrainingWaitsForTheNextDrain) {
    int runs = 0;
    std::function<void()> requeue = [&] {
        ++runs;
        keld::runOnThread(0, requeue);
    };
    keld::runOnThread(0, requeue);
    EXPECT_EQ(keld::drainThreadQueue(0), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(keld::queuedWorkCount(0), 1);
    EXPECT_EQ(keld::drainThreadQueue(0), 1);
    EXPECT_EQ(runs, 2);
}

TEST_F(WorkQueuesTest, UnknownKindsAndEmptyWorkAreDropped) {
    int runs = 0;
    for (int kind : {-1, keld::kWorkQueueCount, 1000}) {
        EXPECT_FALSE(keld::runOnThread(kind, [&] { ++runs; })) << kind;
        EXPECT_EQ(keld::drainThreadQueue(kind), 0) << kind;
    }
    EXPECT_FALSE(keld::runOnThread(0, nullptr));
    EXPECT_EQ(keld::queuedWorkCount(0), 0);
    EXPECT_EQ(runs, 0);
}

TEST_F(WorkQueuesTest, ClearedGameThreadQueuesAgain) {
    keld::recordGameThread();
    EXPECT_TRUE(keld::isGameThread());
    keld::clearGameThread();
    EXPECT_FALSE(keld::isGameThread());
    EXPECT_FALSE(keld::runOnThread(keld::kWorkGameThread, [] {}));
    EXPECT_EQ(keld::queuedWorkCount(keld::kWorkGameThread), 1);
}

}  // namespace
