// The networking service's instances: the default stays, an installed one is
// owned and deleted when replaced or reset.
#include <gtest/gtest.h>

#include "engine/app/Networking.h"

namespace keld {
namespace {

struct CountedNetworking : INetworking {
    explicit CountedNetworking(int* deleted) : deleted(deleted) {}
    ~CountedNetworking() override { ++*deleted; }
    int* deleted;
};

TEST(NetworkingService, InstallingReplacingAndResetting) {
    INetworking::resetInstance();
    INetworking* fallback = INetworking::getInstance();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getClassName(), "INetworking");
    EXPECT_EQ(INetworking::REDEEM_SUCCESS, 4325);
    EXPECT_EQ(INetworking::REDEEM_FAILED, 4326);

    int deleted = 0;
    auto* first = new CountedNetworking(&deleted);
    INetworking::setInstance(first);
    EXPECT_EQ(INetworking::getInstance(), first);
    INetworking::setInstance(first);  // the same again keeps it
    EXPECT_EQ(deleted, 0);
    first->data().child("redeem").child("message").setText("refused");
    EXPECT_EQ(INetworking::getInstance()->data().child("redeem").child("message").text(), "refused");

    INetworking::setInstance(new CountedNetworking(&deleted));
    EXPECT_EQ(deleted, 1);
    INetworking::setInstance(nullptr);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(INetworking::getInstance(), fallback);
    INetworking::setInstance(fallback);
    INetworking::resetInstance();
    EXPECT_EQ(INetworking::getInstance(), fallback);  // never destroyed
}

}  // namespace
}  // namespace keld
