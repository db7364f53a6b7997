#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "support/BoundedWait.h"
#include "engine/core/object/Functor.h"
#include "engine/network/GameNetwork.h"

namespace keld {
namespace {

constexpr int kStressPosters = 3;
constexpr int kStressReports = 10000;

// Remembers the tag of every tagged report in the order the game thread
// handled it; the platform's own reports (untagged) pass through.
class StressTaggedNetwork : public GameNetwork {
public:
    std::vector<uintptr_t> handled;
    void setUpLocalPlayer() override {}

protected:
    void handleNotification(GameNetworkNotification& notification) override {
        if (notification.data) handled.push_back(reinterpret_cast<uintptr_t>(notification.data));
        GameNetwork::handleNotification(notification);
    }
};

struct StressEventCount : ReferenceObject {
    long byKind[3] = {};
    void onEvent(Event* event) {
        if (event->type == IGameNetwork::GAME_NETWORK_AUTHENTICATED) ++byKind[0];
        if (event->type == IGameNetwork::GAME_NETWORK_LOGIN_CANCELLED) ++byKind[2];
    }
};

uintptr_t stressTag(int poster, int sequence) { return (static_cast<uintptr_t>(poster + 1) << 24) | (sequence + 1); }

// Three threads post reports of one kind each while the game thread updates:
// each report is handled once, and each thread's reports in the order posted.
TEST(GameNetworkNotificationStress, ReportsFromThreeThreadsAreHandledOnceInPostOrder) {
    StressTaggedNetwork network;
    StressEventCount events;
    network.addEventListenerForAll(SpecificFunctor(&events, &StressEventCount::onEvent));
    std::atomic<bool> go{false};
    std::vector<std::thread> posters;
    for (int poster = 0; poster < kStressPosters; ++poster) {
        posters.emplace_back([&network, &go, poster] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kStressReports; ++i) {
                auto report = std::make_unique<GameNetworkNotification>(
                    poster, reinterpret_cast<void*>(stressTag(poster, i)));
                network.postNotification(std::move(report));
            }
        });
    }
    go = true;
    const bool allHandled = eventually([&] {
        network.update();
        return network.handled.size() == static_cast<size_t>(kStressPosters * kStressReports);
    }, 120.0);
    for (std::thread& poster : posters) poster.join();
    network.update();
    network.update();
    ASSERT_TRUE(allHandled);

    int next[kStressPosters] = {};
    for (uintptr_t tag : network.handled) {
        const int poster = static_cast<int>(tag >> 24) - 1;
        ASSERT_GE(poster, 0);
        ASSERT_LT(poster, kStressPosters);
        ASSERT_EQ(static_cast<int>(tag & 0xFFFFFF), ++next[poster]) << "poster " << poster;
    }
    for (int poster = 0; poster < kStressPosters; ++poster) EXPECT_EQ(next[poster], kStressReports);
    EXPECT_EQ(events.byKind[0], kStressReports);
    EXPECT_EQ(events.byKind[2], kStressReports);
}

}  // namespace
}  // namespace keld
