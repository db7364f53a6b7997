#include "engine/core/os/Thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <string>

#include "support/BoundedWait.h"
#include "support/TestClock.h"
#include "engine/core/os/ThreadSignal.h"

namespace {

std::string systemThreadName() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(Thread, RunsNamedRegisteredThreadsUntilJoined) {
    struct Case {
        const char* name;
        const char* systemName;  // the system keeps 15 bytes
    } cases[] = {
        {"RK_SoundStream", "RK_SoundStream"},
        {"AVeryLongWorkerThreadName", "AVeryLongWorker"},
        {"", ""},
    };
    for (const Case& c : cases) {
        struct Seen {
            int argument = 0;
            std::string systemName;
        } seen;
        keld::ThreadSignal release;
        const keld::ThreadHandle handle = keld::startThread(
            [&release](void* argument) {
                auto* s = static_cast<Seen*>(argument);
                s->argument = 42;
                s->systemName = systemThreadName();
                release.wait();
            },
            &seen, c.name);
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(keld::threadName(handle), c.name);
        release.post(0);
        EXPECT_TRUE(keld::joinThread(handle));
        EXPECT_EQ(seen.argument, 42);
        EXPECT_EQ(seen.systemName, c.systemName);
        EXPECT_EQ(keld::threadName(handle), "");
        EXPECT_FALSE(keld::joinThread(handle));  // no longer registered
    }
    EXPECT_FALSE(keld::joinThread(0));
    EXPECT_EQ(keld::startThread(nullptr, nullptr, "none"), 0u);
}

TEST(Thread, BoundedJoinGivesUpAndCanBeRetried) {
    keld::ThreadSignal release;
    const keld::ThreadHandle handle = keld::startThread([&release](void*) { release.wait(); }, nullptr, "blocked");
    EXPECT_FALSE(keld::joinThread(handle, 0.0));
    EXPECT_EQ(keld::threadName(handle), "blocked");

    {
        // A bound on the fake clock ends when the clock passes it.
        FakeClockScope fake;
        std::atomic<bool> joined{false}, done{false};
        const keld::ThreadHandle joiner = keld::startThread(
            [&](void*) {
                joined = keld::joinThread(handle, 2.0);
                done = true;
            },
            nullptr, "joiner");
        fake.awaitPolls(5, done);
        EXPECT_FALSE(done);
        fake.clock.advance(2.5);
        EXPECT_TRUE(keld::joinThread(joiner));
        EXPECT_FALSE(joined);
    }

    release.post(0);
    EXPECT_TRUE(keld::joinThread(handle, 60.0));
}

TEST(Thread, ThreadCannotJoinItself) {
    // The thread tries before anyone else joins it, so only the self-join
    // check can refuse. Its bound runs on a clock that stands still: without
    // the check the join would wait on itself until the test moves the clock.
    FakeClockScope fake;
    std::atomic<keld::ThreadHandle> self{0};
    std::atomic<int> result{-1};
    keld::ThreadSignal go;
    const keld::ThreadHandle handle = keld::startThread(
        [&](void*) {
            go.wait();
            result = keld::joinThread(self, 5.0) ? 1 : 0;
        },
        nullptr, "self");
    self = handle;
    go.post(0);
    EXPECT_TRUE(eventually([&] { return result.load() != -1; }, 10.0)) << "the self-join waited";
    fake.clock.advance(10.0);
    EXPECT_TRUE(eventually([&] { return result.load() != -1; }));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(keld::joinThread(handle)) << "the refused self-join left the thread joinable";
}

TEST(Thread, SleepsFollowTheProcessClock) {
    FakeClockScope fake;
    keld::sleepSeconds(0.0f);  // nothing for 0 or less, even on a clock that stands still
    keld::sleepSeconds(-1.0f);
    keld::sleepMicroseconds(0.0f);

    std::atomic<bool> done{false};
    const keld::ThreadHandle sleeper = keld::startThread(
        [&](void*) {
            keld::sleepSeconds(0.5f);
            keld::sleepMicroseconds(0.25f);  // rounds up to 1 microsecond
            done = true;
        },
        nullptr, "sleeper");
    fake.awaitPolls(5, done);
    EXPECT_FALSE(done);
    fake.clock.advance(0.5);
    fake.awaitPolls(5, done);
    EXPECT_FALSE(done);
    fake.clock.advance(0.00001);
    EXPECT_TRUE(keld::joinThread(sleeper));
    EXPECT_TRUE(done);
}

}  // namespace
