// Followers of one fighter spread over the spots it hands out.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "support/FighterHarness.h"

namespace keld {
namespace {

TEST(FollowerSpots, TwoFollowersGetDifferentSpotsAndARefollowKeepsTheNearer) {
    test::FighterHarness h(7);
    Game3DModel* leader = h.spawn(1, 0.0f, 0.0f, "");
    leader->radius = 5.0f;
    Game3DModel* first = h.spawn(2, -100.0f, 0.0f, "");
    Game3DModel* second = h.spawn(2, -100.0f, 10.0f, "");
    for (Game3DModel* f : {leader, first, second}) {
        f->radius = 5.0f;
        f->endStun();
    }
    h.step(1);
    first->movement->followModel(leader, 1, 30.0f);
    second->movement->followModel(leader, 1, 30.0f);
    const float* a = first->movement->followOffset;
    const float* b = second->movement->followOffset;
    EXPECT_NEAR(std::hypot(a[0], a[2]), 30.0f, 1e-3f);
    EXPECT_NEAR(std::hypot(b[0], b[2]), 30.0f, 1e-3f);
    EXPECT_GT(std::hypot(a[0] - b[0], a[2] - b[2]), 5.0f);
    EXPECT_EQ(leader->approachReservations.size(), 2u);

    h.step(90);
    const float gap = std::hypot(first->x - second->x, first->z - second->z);
    EXPECT_GT(gap, 5.0f) << "the followers stand apart";
    EXPECT_NEAR(std::hypot(first->x - leader->x, first->z - leader->z), 30.0f, 1.5f);

    // A re-follow at 30.5 asks for a new spot and keeps the nearer one: the
    // held spot, as the follower stands on it; one reservation each still.
    const float keepX = a[0], keepZ = a[2];
    first->movement->followModel(leader, 1, 30.5f);
    EXPECT_EQ(first->movement->followOffset[0], keepX);
    EXPECT_EQ(first->movement->followOffset[2], keepZ);
    EXPECT_EQ(leader->approachReservations.size(), 2u);

    // A leader that moves away makes the old spot the farther one.
    first->setPosition(leader->x + 60.0f, first->y, leader->z + 60.0f);
    first->movement->followModel(leader, 1, 30.4f);
    EXPECT_TRUE(first->movement->followOffset[0] != keepX || first->movement->followOffset[2] != keepZ);
    EXPECT_EQ(leader->approachReservations.size(), 2u);

    // Stopping to follow gives the spot back.
    first->movement->setFollowedModel(nullptr);
    EXPECT_EQ(leader->approachReservations.size(), 1u);
}

}  // namespace
}  // namespace keld
