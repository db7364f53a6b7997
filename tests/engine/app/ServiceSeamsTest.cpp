// The game network's and the cloud's seams: the default answers no and
// reports nothing (the cloud's stores its two switches); an installed
// instance is owned and deleted when replaced or reset.
#include <gtest/gtest.h>

#include "engine/app/Cloud.h"
#include "engine/app/GameNetwork.h"
#include "engine/app/LockstepTurns.h"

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
