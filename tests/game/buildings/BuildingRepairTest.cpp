// A wall a hero repairs: the hero's skill 660 heals it to full instead of
// its death, so it stays up, stays in its team's list and sounds no warhorn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/skills/SkillData.h"
#include "tests/game/buildings/BuildingKit.h"

namespace keld {
namespace {

TEST(BuildingRepair, AWallRepairedByAHeroStandsWithoutWarhorn) {
    test::BuildingKit k;
    auto* wall = k.build(Building::kWall, 1, 0, 0, k.record(2001, 3, 1));
    auto* hero = k.h.spawn(test::StandIn::Melee, 1, 0, 200);
    hero->setIntProperty("modelSubType", 2);
    auto* repair = new SkillData(Building::kRepairSkill, 0, 1);
    repair->params[0] = 1.0f;
    hero->addSkill(repair);
    ASSERT_EQ(k.teamA.wallCount, 1);
    wall->hp = wall->minHp;
    wall->die();
    EXPECT_EQ(wall->dead, 0);
    EXPECT_EQ(wall->hp, wall->maxHp);
    EXPECT_EQ(k.teamA.wallCount, 1);
    const auto playing = k.h.playingSounds();
    EXPECT_EQ(std::find(playing.begin(), playing.end(), "warhorn.wav"), playing.end());
    // A wall no hero can repair falls.
    auto* other = k.build(Building::kWall, 2, 600, 0, k.record(2001, 3, 1));
    other->die();
    EXPECT_NE(other->dead, 0);
}

}  // namespace
}  // namespace keld
