// The circling charge (type 14): its eight points against the hand-worked
// file, the weapon it changes once, the route it gives the movement, the
// zone its later points stay in, and its replanning.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "engine/scene/BoundingGeometry2D.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/movement/Game3DMovement.h"
#include "game/combat/SVModel.h"
#include "game/combat/UnitAI.h"
#include "support/CombatHarness.h"

namespace keld {
namespace unit_ai_circling_test {

using test::CombatHarness;
using test::StandIn;

using Plan = std::map<std::string, std::map<int32_t, Vector3>>;

Plan readCirclingFile() {
    std::ifstream in(std::string(KELD_TEST_DATA_DIR) + "/game/combat/circling.txt");
    Plan plan;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        int32_t index = -1;
        Vector3 p{};
        fields >> name >> index >> p.x >> p.z;
        plan[name][index] = p;
    }
    return plan;
}

// The file rounds to thousandths; the turns come from the sine table,
// whose truncated steps add up to about 0.1 over the six turns at 200.
constexpr float kNear = 0.25f;

void expectPoints(const std::map<int32_t, Vector3>& expected, const std::map<int32_t, Vector3>& got) {
    ASSERT_EQ(got.size(), size_t(UnitAI::kCirclingPoints));
    for (const auto& [i, p] : expected) {
        ASSERT_TRUE(got.count(i)) << "wp" << i;
        EXPECT_NEAR(got.at(i).x, p.x, kNear) << "wp" << i;
        EXPECT_NEAR(got.at(i).z, p.z, kNear) << "wp" << i;
    }
}

TEST(UnitAICirclingPlan, PointsMatchTheHandWorkedFile) {
    const Plan file = readCirclingFile();
    struct Row {
        const char* name;
        float targetX;
        float angle;
    };
    const Row rows[] = {{"plain", 300, 40}, {"mirrored", 300, -40}, {"inside", 100, 40}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(file.count(row.name));
        UnitAI::CirclingPlan plan;
        ASSERT_TRUE(UnitAI::planCircling({0, 0, 0}, {row.targetX, 0, 0}, 200, row.angle, 120, plan));
        std::map<int32_t, Vector3> got;
        for (int32_t i = 0; i < UnitAI::kCirclingPoints; ++i) got[i] = plan.points[i];
        expectPoints(file.at(row.name), got);
    }
    // One spot: no direction, no plan.
    UnitAI::CirclingPlan plan;
    EXPECT_FALSE(UnitAI::planCircling({5, 0, 5}, {5, 0, 5}, 200, 40, 120, plan));
}

class UnitAICirclingTest : public ::testing::Test {
protected:
    CombatHarness h{31, 30.0f};

    // An owner at the origin with a weapon of range 120 whose desired range
    // is unset, aimed at a target at (x, 0); straight paths (no mesh).
    test::StandInCombatant* owner(bool mirrored, float targetX) {
        auto* o = h.spawn(StandIn::Melee, 1, 0, 0);
        o->endStun();
        o->mirrored = mirrored ? 1 : 0;
        o->movement->setNavMesh(nullptr);
        o->weapon->range = 120.0f;
        o->weapon->desiredRange = -1.0f;
        auto* t = h.spawn(StandIn::Melee, 3, targetX, 0);
        t->endStun();
        o->setTarget(t);
        return o;
    }
};

TEST_F(UnitAICirclingTest, PlansThroughTheBehaviourAsTheFileSays) {
    const Plan file = readCirclingFile();
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        auto* o = owner(mirrored, 300);
        o->addAI(14, 200, 40, 0, 0, 0);
        UnitAI* ai = o->ais.back();
        // Stopped with a target, then planned.
        ai->update(o);
        EXPECT_EQ(ai->state(), 1);
        ai->update(o);
        EXPECT_EQ(ai->state(), 2);
        expectPoints(file.at(mirrored ? "mirrored" : "plain"), ai->waypoints);
        // The weapon changed once: its desired range was its range.
        EXPECT_FLOAT_EQ(o->weapon->desiredRange, 120.0f);
        EXPECT_FLOAT_EQ(o->weapon->maxRange, 240.0f);
        EXPECT_FLOAT_EQ(o->weapon->effectArc, 360.0f);
        EXPECT_EQ(o->strikeTargetOnly, 1);
        // The first leg, straight: wp0, wp1, wp2.
        const Path& path = o->movement->path;
        ASSERT_EQ(path.getWaypointCount(), 3);
        EXPECT_NEAR(path.getWaypoint(2).x, ai->waypoints[2].x, 1e-4f);
        EXPECT_EQ(o->movement->getIntProperty("moving"), 1);
        o->target->destroy(true);
        o->destroy(true);
    }
}

TEST_F(UnitAICirclingTest, NearerThanItsRangeLoopsBeyondTheTarget) {
    const Plan file = readCirclingFile();
    auto* o = owner(false, 100);
    o->addAI(14, 200, 40, 0, 0, 0);
    UnitAI* ai = o->ais.back();
    ai->update(o);
    ai->update(o);
    expectPoints(file.at("inside"), ai->waypoints);
}

TEST_F(UnitAICirclingTest, TheRestFollowsNearTheFirstLegsEndAndAMovingTargetReplans) {
    const int32_t saved = GameBehaviorRegistry::updateCount();
    auto* o = owner(false, 300);
    o->addAI(14, 200, 40, 0, 0, 0);
    UnitAI* ai = o->ais.back();
    ai->update(o);
    ai->update(o);
    ASSERT_EQ(ai->state(), 2);
    // Not yet within two points of its end.
    ai->update(o);
    EXPECT_EQ(ai->state(), 2);
    // Past wp1: wp3 to wp7 appended.
    o->movement->path.advance(201.0f);
    ai->update(o);
    EXPECT_EQ(ai->state(), 3);
    EXPECT_EQ(o->movement->path.getWaypointCount(), 8);
    // A moving target while the first leg runs: on a quarter-second count
    // the plan is dropped and made again round where it is now.
    ai->setState(2);
    o->target->moving = 1;
    o->target->setPosition(250, o->target->y, 0);
    const float firstPlan = ai->waypoints[1].x;
    GameBehaviorRegistry::setUpdateCount(15);
    ai->update(o);
    EXPECT_EQ(ai->waypoints[1].x, firstPlan);
    GameBehaviorRegistry::setUpdateCount(14);
    ai->update(o);
    EXPECT_EQ(ai->state(), 2);
    EXPECT_NEAR(ai->waypoints[1].x, 150.0f, 0.01f);
    GameBehaviorRegistry::setUpdateCount(saved);
    // Without a target it waits.
    o->setTarget(nullptr);
    ai->update(o);
    EXPECT_EQ(ai->state(), 0);
}

TEST_F(UnitAICirclingTest, LaterPointsStayInTheZone) {
    auto* o = h.spawn(StandIn::Melee, 1, 0, 0);
    o->radius = 20.0f;
    UnitAI ai(14, 200, 40, 0, 0, 0);
    Vector3 end{100, 0, 0};
    // Without a zone the point stays.
    ai.clampToZone(o, {0, 0, 0}, end);
    EXPECT_EQ(end.x, 100.0f);
    // A wall across x = 50: a circle of a quarter of the radius (5) stops short of it.
    ai.zone = std::make_unique<BoundingGeometry2D>();
    ai.zone->addSegment(50, -100, 50, 100, 0);
    ai.clampToZone(o, {0, 0, 0}, end);
    EXPECT_NEAR(end.x, 45.0f, 0.01f);
    EXPECT_NEAR(end.z, 0.0f, 0.01f);
    // A small body still keeps 1 from it.
    o->radius = 2.0f;
    end = {100, 0, 0};
    ai.clampToZone(o, {0, 0, 0}, end);
    EXPECT_NEAR(end.x, 49.0f, 0.01f);
}

}  // namespace unit_ai_circling_test
}  // namespace keld
