// An invitation end to end over the loopback hub with the framework's
// application: a device in a room invites a friend; the friend's application
// accepts the invitation 0.6 s after it arrives, the friend joins the
// inviter's room as an invited match, and both begin with one seed once
// each starts its match on 299, as the lobby does.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Reachability.h"
#include "engine/core/math/Random.h"
#include "tests/framework/app/GameAppTestSupport.h"
#include "tests/support/LoopbackGameNetwork.h"

namespace keld {
namespace {

class InviteReachability : public IReachability {
public:
    bool isReachable() override { return true; }
};

// Starts the match on 299 and keeps the events and the seed of 288.
struct InviteWatch : ReferenceObject {
    GameNetwork* network = nullptr;
    std::vector<int> types;
    int32_t seed = 0;
    void watch(GameNetwork& target) {
        network = &target;
        target.addEventListenerForAll(SpecificFunctor(this, &InviteWatch::onEvent));
    }
    void onEvent(Event* event) {
        types.push_back(event->type);
        if (event->type == IGameNetwork::GAME_NETWORK_START_DONE) network->startMatch(false);
        if (event->type == IGameNetwork::GAME_NETWORK_MATCH_BEGAN) seed = getRandomSeed();
    }
    int count(int type) const { return static_cast<int>(std::count(types.begin(), types.end(), type)); }
};

class GameAppInvite : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetGameAppState();
        savedSeed = getRandomSeed();
        setFrameRate(30.0f);
        IReachability::setInstance(new InviteReachability);
        inviter = std::make_unique<test::LoopbackGameNetwork>(hub, "a", "Ann");
        // The application speaks to the installed network: the friend's.
        friendNetwork = new test::LoopbackGameNetwork(hub, "b", "Bo");
        IGameNetwork::setInstance(friendNetwork);
        app = new test::HeadlessGameApplication();
        inviterWatch.watch(*inviter);
        friendWatch.watch(*friendNetwork);
    }
    void TearDown() override {
        // The friend's network goes with the seam, before the hub.
        test::resetGameAppState();
        IReachability::resetInstance();
        seedRandom(savedSeed);
    }

    int32_t savedSeed = 0;
    test::LoopbackHub hub{41};
    std::unique_ptr<test::LoopbackGameNetwork> inviter;
    test::LoopbackGameNetwork* friendNetwork = nullptr;
    test::HeadlessGameApplication* app = nullptr;
    InviteWatch inviterWatch;
    InviteWatch friendWatch;
};

TEST_F(GameAppInvite, AnAcceptedInvitationJoinsTheInvitersMatch) {
    ASSERT_TRUE(inviter->requestMatch(2, 2, 5, 0.0f));
    hub.runFrames(1);
    ASSERT_TRUE(inviter->isInRoom());
    ASSERT_TRUE(inviter->inviteFriends({{"b", "Bo"}}));
    hub.runFrames(2);
    EXPECT_TRUE(friendNetwork->hasPendingInvite());
    EXPECT_EQ(friendWatch.count(IGameNetwork::GAME_NETWORK_INVITE_RECEIVED), 1);
    // Accepted 0.6 s (18 frames) after it arrived, not before.
    hub.runFrames(15);
    EXPECT_EQ(friendWatch.count(IGameNetwork::GAME_NETWORK_INVITE_ACCEPTED), 0);
    EXPECT_FALSE(friendNetwork->isInRoom());
    hub.runFrames(5);
    EXPECT_EQ(friendWatch.count(IGameNetwork::GAME_NETWORK_INVITE_ACCEPTED), 1);
    EXPECT_TRUE(friendNetwork->isAutoStart());
    hub.runFrames(2);
    ASSERT_TRUE(friendNetwork->isInRoom());
    EXPECT_EQ(hub.roomOf(*inviter).size(), 2u);

    for (int frame = 0; frame < 400 && (inviterWatch.seed == 0 || friendWatch.seed == 0); ++frame) hub.runFrames(1);
    EXPECT_EQ(friendWatch.count(IGameNetwork::GAME_NETWORK_INVITED_START), 1);
    EXPECT_EQ(inviterWatch.count(IGameNetwork::GAME_NETWORK_MATCH_BEGAN), 1);
    EXPECT_EQ(friendWatch.count(IGameNetwork::GAME_NETWORK_MATCH_BEGAN), 1);
    EXPECT_NE(inviterWatch.seed, 0);
    EXPECT_EQ(inviterWatch.seed, friendWatch.seed);
    EXPECT_TRUE(friendNetwork->isInMatch());
    EXPECT_TRUE(inviter->isInMatch());
}

}  // namespace
}  // namespace keld
