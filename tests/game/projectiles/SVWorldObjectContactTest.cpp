// The contact kinds at their checks: the fire field's damage by the second
// with one synchronised draw per target, the poison cloud's poison and
// weakness, the circle of protection's heal, defence and slow, and what each
// leaves alone. The object's first update comes one frame after it is made,
// its checks then every interval on its own counter.
#include <gtest/gtest.h>

#include <string>

#include "game/projectiles/SVWorldObjectTestKit.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::StandInCombatant;
using test::WorldObjectTest;

class SVWorldObjectContactTest : public WorldObjectTest {
protected:
    // A character (model type 1) of the team at (x, z).
    StandInCombatant* character(int32_t team, float x, float z) {
        StandInCombatant* c = standIn(team, x, z);
        c->setIntProperty("modelType", 1);
        return c;
    }
};

TEST_F(SVWorldObjectContactTest, AFireFieldBurnsEnemiesInItsReducedRadiusByTheSecondOneDrawEach) {
    SVWeapon* w = weaponFor(creator);
    w->setStat("aoe", 100.0f);
    w->setStat("duration", 5.0f);
    w->setDamage(10.0f, 10.0f);
    const float fx = 300.0f;
    SVWorldObject* fire = make(SVWorldObject::kFireField, w, fx, 0.0f);
    EXPECT_FLOAT_EQ(fire->triggerRadius, 75.0f);
    // Radius 20 each: the gap to the edge of the body counts.
    StandInCombatant* near1 = standIn(2, fx + 94.0f, 0.0f);
    StandInCombatant* near2 = standIn(3, fx, 60.0f);
    StandInCombatant* outside = standIn(2, fx - 96.0f, 0.0f);
    StandInCombatant* ally = standIn(1, fx + 10.0f, 0.0f);
    const float start[] = {near1->hp, near2->hp, outside->hp, ally->hp};
    h.step(1);
    EXPECT_FLOAT_EQ(near1->hp, start[0]) << "not updated in the frame it was made";
    EXPECT_EQ(CombatHarness::syncDraws([&] { h.step(1); }), 2) << "one damage draw per target";
    EXPECT_NEAR(near1->hp, start[0] - 5.0f, 1e-4f) << "10 a second, half a second";
    EXPECT_NEAR(near2->hp, start[1] - 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(outside->hp, start[2]);
    EXPECT_FLOAT_EQ(ally->hp, start[3]);
    EXPECT_EQ(CombatHarness::syncDraws([&] { h.step(29); }), 0) << "nothing between the checks";
    EXPECT_EQ(CombatHarness::syncDraws([&] { h.step(1); }), 2);
    EXPECT_NEAR(near1->hp, start[0] - 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(outside->hp, start[2]);
}

TEST_F(SVWorldObjectContactTest, AFireFieldsDamageIsDrawnFromTheRange) {
    SVWeapon* w = weaponFor(creator);
    w->setStat("aoe", 100.0f);
    w->setStat("duration", 5.0f);
    w->setDamage(10.0f, 30.0f);
    make(SVWorldObject::kFireField, w, 300.0f, 0.0f);
    StandInCombatant* enemy = standIn(2, 310.0f, 0.0f);
    const float hp = enemy->hp;
    h.step(2);
    EXPECT_GE(hp - enemy->hp, 5.0f - 1e-4f);
    EXPECT_LT(hp - enemy->hp, 15.0f);
}

TEST_F(SVWorldObjectContactTest, APoisonCloudPoisonsAndWeakensUnderOneNameThatIsRenewed) {
    SVWeapon* w = weaponFor(creator);
    w->param1 = 80.0f;
    w->setStat("duration", 5.0f);
    w->setStat("poisonTime", 4.0f);
    w->setPoisonDamage(2.0f, 2.0f);
    w->setStat("effectPercent", 0.25f);
    SVWorldObject* cloud = make(SVWorldObject::kPoisonCloud, w, 300.0f, 0.0f);
    StandInCombatant* enemy = standIn(2, 330.0f, 0.0f);
    StandInCombatant* far = standIn(2, 500.0f, 0.0f);
    const std::string source = cloud->getIdString();
    h.step(2);
    EXPECT_TRUE(enemy->hasDamageOverTime(""));
    EXPECT_FALSE(far->hasDamageOverTime(""));
    EXPECT_EQ(enemy->countStatModificationsFrom(source), 1);
    h.step(30);
    EXPECT_EQ(enemy->countStatModificationsFrom(source), 1) << "the second check renews the first";
    EXPECT_EQ(far->countStatModificationsFrom(source), 0);

    // Without "effectPercent" only the poison.
    SVWeapon* plain = weaponFor(creator);
    plain->param1 = 80.0f;
    plain->setStat("duration", 5.0f);
    plain->setStat("poisonTime", 4.0f);
    plain->setPoisonDamage(2.0f, 2.0f);
    SVWorldObject* second = make(SVWorldObject::kPoisonCloud, plain, -300.0f, 0.0f);
    StandInCombatant* other = standIn(2, -330.0f, 0.0f);
    h.step(2);
    EXPECT_TRUE(other->hasDamageOverTime(""));
    EXPECT_EQ(other->countStatModificationsFrom(second->getIdString()), 0);
}

TEST_F(SVWorldObjectContactTest, TheCircleHealsAndGuardsAlliesEachSecondSlowsEnemiesAndLeavesTheRestAlone) {
    SVWeapon* w = weaponFor(creator);
    w->setStat("range", 100.0f);
    w->param1 = 5.0f;
    w->param2 = 10.0f;
    w->param3 = 0.4f;
    w->param4 = 10.0f;
    const float cx = 300.0f;
    SVWorldObject* circle = make(SVWorldObject::kCircleOfProtection, w, cx, 0.0f);
    StandInCombatant* ally = character(1, cx + 50.0f, 0.0f);
    StandInCombatant* enemy = character(2, cx - 50.0f, 0.0f);
    StandInCombatant* building = standIn(1, cx, 50.0f);
    building->setIntProperty("modelType", 2);
    StandInCombatant* farAlly = character(1, cx + 300.0f, 0.0f);
    for (StandInCombatant* c : {ally, building, farAlly}) c->changeFloat("hp", 50.0f);
    const float defence = ally->getStat("defenseStat");
    const std::string source = circle->getIdString();

    EXPECT_EQ(CombatHarness::syncDraws([&] { h.step(2); }), 0);
    EXPECT_NEAR(ally->hp, 55.0f, 1e-4f);
    EXPECT_NEAR(ally->getStat("defenseStat"), defence + 10.0f, 1e-4f);
    EXPECT_TRUE(enemy->isSlowed());
    EXPECT_NEAR(enemy->slowFactor, 0.6f, 1e-6f);
    EXPECT_FLOAT_EQ(building->hp, 50.0f) << "not a character";
    EXPECT_EQ(building->countStatModificationsFrom(source), 0);
    EXPECT_FLOAT_EQ(farAlly->hp, 50.0f) << "out of range";
    EXPECT_FLOAT_EQ(enemy->getStat("defenseStat"), defence);

    h.step(60);
    EXPECT_NEAR(ally->hp, 60.0f, 1e-4f) << "5 a second";
    EXPECT_EQ(ally->countStatModificationsFrom(source), 1) << "the defence is renewed, not stacked";
    EXPECT_NEAR(ally->getStat("defenseStat"), defence + 10.0f, 1e-4f);

    // Out of the circle the bonus runs out after its second.
    ally->setPosition(cx + 400.0f, ally->y, 0.0f);
    h.step(62);
    EXPECT_NEAR(ally->hp, 60.0f, 1e-4f);
    EXPECT_EQ(ally->countStatModificationsFrom(source), 0);
    EXPECT_NEAR(ally->getStat("defenseStat"), defence, 1e-4f);
}

}  // namespace
}  // namespace keld
