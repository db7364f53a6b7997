// The platform services' seams (game network, cloud, store, analytics,
// networking): the default answers no and reports nothing (the cloud's stores
// its two switches, the network announces a session's end); an installed
// instance is owned and deleted when replaced or reset.
#include <gtest/gtest.h>

#include "engine/app/Analytics.h"
#include "engine/app/Cloud.h"
#include "engine/app/GameNetwork.h"
#include "engine/app/LockstepTurns.h"
#include "engine/app/Networking.h"
#include "engine/app/Reachability.h"
#include "engine/app/Store.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/FrameClock.h"

namespace keld {
namespace {

template <class Base>
struct SeamCountedService : Base {
    explicit SeamCountedService(int* deleted) : deleted(deleted) {}
    ~SeamCountedService() override { ++*deleted; }
    int* deleted;
};

// Installs, replaces and resets through the seam's statics.
template <class Service, Service* (*current)()>
void seamCheckInstances() {
    Service::resetInstance();
    Service* fallback = current();
    ASSERT_NE(fallback, nullptr);
    int deleted = 0;
    auto* first = new SeamCountedService<Service>(&deleted);
    Service::setInstance(first);
    EXPECT_EQ(current(), first);
    Service::setInstance(first);  // the same again keeps it
    EXPECT_EQ(deleted, 0);
    Service::setInstance(new SeamCountedService<Service>(&deleted));
    EXPECT_EQ(deleted, 1);
    Service::setInstance(nullptr);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(current(), fallback);
    Service::setInstance(fallback);
    Service::resetInstance();
    EXPECT_EQ(current(), fallback);  // never destroyed
}

TEST(ServiceSeams, GameNetworkInstancesAndDefaultAnswers) {
    seamCheckInstances<IGameNetwork, &IGameNetwork::instance>();
    IGameNetwork* network = IGameNetwork::instance();
    EXPECT_EQ(network->getClassName(), "IGameNetwork");
    EXPECT_EQ(IGameNetwork::GAME_NETWORK_AUTHENTICATED, 281);
    EXPECT_FALSE(network->isServiceSupported());
    EXPECT_FALSE(network->isAuthenticated(true));
    EXPECT_FALSE(network->isInMatch());
    network->reportAchievement("ANY", 100.0f);  // nothing to see, nothing to break
    network->update();
    network->tick();
    network->acceptInvite();
    EXPECT_EQ(network->localPlayerNumber(), 1);
    EXPECT_TRUE(network->remotePlayers().empty());
    EXPECT_EQ(IGameNetwork::GAME_NETWORK_INVITE_RECEIVED, 286);
    EXPECT_EQ(IGameNetwork::GAME_NETWORK_MATCH_BEGAN, 288);
    EXPECT_EQ(IGameNetwork::GAME_NETWORK_MATCH_BEGAN_LATE, 289);
    EXPECT_EQ(IGameNetwork::GAME_NETWORK_DATA_RECEIVED, 290);
    EXPECT_EQ(IGameNetwork::GAME_NETWORK_MATCH_ENDED, 291);
    EXPECT_EQ(IGameNetwork::GAME_NETWORK_PLAYER_GROUP, 292);
    EXPECT_EQ(IGameNetwork::GAME_NETWORK_PLAYER_LEFT, 293);
    EXPECT_EQ(IGameNetwork::GAME_NETWORK_SESSION_ENDED, 301);
}

// A match that ends when asked; isInMatch is read before the end.
struct SeamEndingNetwork : IGameNetwork {
    bool inMatch = false;
    bool isInMatch() override { return inMatch; }
    void leaveMatch() override { inMatch = false; }
};

struct SeamEndListener : ReferenceObject {
    std::vector<std::string> seen;
    void onEnd(Event* e) {
        auto* data = static_cast<DataEvent*>(e);
        seen.push_back(std::to_string(e->type) + " " + std::to_string(data->getInt("reason")) + " " +
                       (IGameNetwork::instance()->isInMatch() ? "in" : "out"));
    }
};

TEST(ServiceSeams, EndMatchAnnouncesByWhetherAMatchBeganAndRestoresTheBaseRate) {
    struct Row {
        bool inMatch;
        bool rateSet;
        const char* seen;
        float rateAfter;
    };
    const Row rows[] = {
        {true, true, "291 46 out", 60.0f},   // the match's fixed 30 gives way to the base rate
        {false, true, "301 7 out", 60.0f},
        {false, false, "301 7 out", 30.0f},  // no rate ever set: the clock keeps its start rate, unset
    };
    for (const Row& row : rows) {
        resetFrameClock();
        if (row.rateSet) {
            setFrameRate(60.0f);
            setFrameRate(30.0f);
        }
        auto* network = new SeamEndingNetwork;
        network->inMatch = row.inMatch;
        IGameNetwork::setInstance(network);
        SeamEndListener listener;
        network->addEventListener(IGameNetwork::GAME_NETWORK_MATCH_ENDED, SpecificFunctor(&listener, &SeamEndListener::onEnd));
        network->addEventListener(IGameNetwork::GAME_NETWORK_SESSION_ENDED, SpecificFunctor(&listener, &SeamEndListener::onEnd));
        network->endMatch(row.inMatch ? 46 : 7);
        EXPECT_EQ(listener.seen, std::vector<std::string>{row.seen});
        EXPECT_EQ(frameRate(), row.rateAfter);
        EXPECT_EQ(frameRateIsSet(), row.rateSet);
        IGameNetwork::resetInstance();
    }
    resetFrameClock();
}

TEST(ServiceSeams, StoreAnalyticsAndRatePageDefaultsDoNothing) {
    seamCheckInstances<IStore, &IStore::getInstance>();
    seamCheckInstances<IAnalytics, &IAnalytics::getInstance>();
    IStore* store = IStore::getInstance();
    EXPECT_EQ(store->getClassName(), "IStore");
    EXPECT_FALSE(store->requestReview());
    EXPECT_EQ(IStore::PURCHASE_PRODUCT_SUCCESS_EVENT, 1233);
    EXPECT_EQ(IStore::RESTORE_PURCHASES_FINISHED_EVENT, 1236);
    EXPECT_EQ(IStore::RESTORE_PURCHASES_FAILED_EVENT, 1237);
    IAnalytics* analytics = IAnalytics::getInstance();
    EXPECT_EQ(analytics->getClassName(), "IAnalytics");
    analytics->logEvent("First Boot Up", "Playtime (Seconds)", "12");
    INetworking::getInstance()->openRatePage(1234);
}

namespace {

struct OnlineReachability : IReachability {
    bool isReachable() override { return true; }
};

}  // namespace

TEST(ServiceSeams, ReachabilityDefaultIsOfflineAndInstancesSwap) {
    seamCheckInstances<IReachability, &IReachability::getInstance>();
    IReachability* fallback = IReachability::getInstance();
    EXPECT_EQ(fallback->getClassName(), "IReachability");
    EXPECT_FALSE(fallback->isReachable());
    EXPECT_FALSE(fallback->isReachableViaWifi());
    EXPECT_FALSE(fallback->isHostReachable("relay.example.org"));
    IReachability::setInstance(new OnlineReachability);
    EXPECT_TRUE(IReachability::getInstance()->isHostReachable("relay.example.org"));
    EXPECT_FALSE(IReachability::getInstance()->isReachableViaWifi());
    IReachability::resetInstance();
    EXPECT_EQ(IReachability::getInstance(), fallback);
}

TEST(ServiceSeams, CloudInstancesAndItsSwitches) {
    seamCheckInstances<ICloud, &ICloud::getInstance>();
    ICloud* cloud = ICloud::getInstance();
    EXPECT_EQ(cloud, ICloud::getDefault());
    cloud->setAutoUpload(true);
    EXPECT_TRUE(cloud->getAutoUpload());
    EXPECT_FALSE(cloud->getAutoDownload());
    cloud->setAutoDownload(true);
    cloud->setAutoUpload(false);
    EXPECT_FALSE(cloud->getAutoUpload());
    EXPECT_TRUE(cloud->getAutoDownload());
    cloud->setAutoDownload(false);
}

struct SeamMatchNetwork : IGameNetwork {
    bool isInMatch() override { return true; }
};

TEST(ServiceSeams, LockstepChecksumWrapsAndLogsOnlyInAMatch) {
    lockstep().clear();
    addSyncChecksum(2147483647);
    addSyncChecksum(2);
    EXPECT_EQ(lockstepChecksum(), -2147483647);  // wraps, never overflows
    lockstepLog(">> populating team %d ground positions", 1);
    EXPECT_TRUE(lockstep().logLines().empty());

    IGameNetwork::setInstance(new SeamMatchNetwork);
    for (int i = 0; i < kLockstepLogLines + 1; ++i) lockstepLog("line %d", i);
    ASSERT_EQ(lockstep().logLines().size(), static_cast<size_t>(kLockstepLogLines));
    EXPECT_EQ(lockstep().logLines().front(), "line 1");
    EXPECT_EQ(lockstep().logLines().back(), "line 1000");
    IGameNetwork::resetInstance();

    ILockstep other;
    setLockstep(&other);
    addSyncChecksum(5);
    EXPECT_EQ(lockstepChecksum(), 5);
    setLockstep(nullptr);
    EXPECT_EQ(lockstepChecksum(), -2147483647);
    lockstep().clear();
}

}  // namespace
}  // namespace keld
