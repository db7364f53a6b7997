// Named buffs on a combatant: shields and their counter, the time shift,
// the captain's AI, elven arrows on the weapon that took them, ability use
// by id and the landing after a throw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/Layer3D.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "game/abilities/SVAbility.h"
#include "game/combat/UnitAI.h"
#include "game/effects/GameEffects.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/auras/ShieldAuraEffect.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "tests/support/CombatAttackKit.h"
#include "tests/support/CombatBuffKit.h"

namespace keld {
namespace {

using Lines = std::vector<std::string>;
using test::ReactingCombatant;

class SVModelBuffsTest : public ::testing::Test {
protected:
    test::CombatHarness h{126};
    ReactingCombatant* spawnReacting(int32_t team, float x, test::StandIn kind = test::StandIn::Melee) {
        auto* c = h.place(new ReactingCombatant(kind), team, x, 0.0f);
        c->endStun();
        c->lines.clear();
        return c;
    }
    // The live shield auras of that name on the combatant.
    int shieldsNamed(SVModel* c, const std::string& name) {
        int n = 0;
        for (DisplayObject* o : effectsLayer3D()->children()) {
            n += o->getName() == c->getIdString() + name && dynamic_cast<ShieldAuraEffect*>(o) != nullptr;
        }
        return n;
    }
    int captainAIs(SVModel* c) {
        int n = 0;
        for (UnitAI* ai : c->ais) n += ai && ai->type == 1 && ai->params[0] == 400.0f;
        return n;
    }
};

TEST_F(SVModelBuffsTest, HolyShieldsCountAndShowOneShield) {
    auto* c = spawnReacting(1, 0.0f);
    ASSERT_NE(effectsLayer3D(), nullptr);
    EXPECT_EQ(c->getIntProperty("shieldCount"), 0);  // none yet: read as 0
    const int first = c->addStatModification("holyShield", "armorStat", false, -1, 10.0f, 0.0f);
    c->addStatModification("holyShield", "defenseStat", false, -1, 10.0f, 0.0f);
    EXPECT_EQ(c->shieldCount, 2);
    EXPECT_EQ(c->getIntProperty("shieldCount"), 2);
    EXPECT_EQ(shieldsNamed(c, "holyShield"), 1);
    c->removeStatModification(first);
    EXPECT_EQ(c->shieldCount, 1);
    EXPECT_EQ(shieldsNamed(c, "holyShield"), 1);
    c->removeStatModificationsFrom("holyShield");
    EXPECT_EQ(c->shieldCount, 0);
    EXPECT_EQ(shieldsNamed(c, "holyShield"), 0);

    // Fortify counts without a shield of its own.
    c->addStatModification("fortify", "armorStat", false, -1, 10.0f, 0.0f);
    EXPECT_EQ(c->shieldCount, 1);
    EXPECT_EQ(shieldsNamed(c, "fortify"), 0);
    c->removeAllStatModifications();
    EXPECT_EQ(c->shieldCount, 0);
}

TEST_F(SVModelBuffsTest, ElvenArrowsNeedABowLikeWeaponInHand) {
    struct Row {
        const char* name;
        bool armed;
        int32_t weaponClass;
        bool accepted;
    };
    for (const Row& row : {Row{"class 1", true, 1, true}, Row{"class 2", true, 2, true}, Row{"class 3", true, 3, false},
                           Row{"class 4", true, 4, true}, Row{"class 19", true, 19, true},
                           Row{"a sword (no class)", true, -1, false}, Row{"nothing in hand", false, 3, true}}) {
        auto* c = spawnReacting(1, 0.0f, test::StandIn::Bow);
        c->weapon->projectileRef = row.weaponClass;
        c->currentWeapon = row.armed ? c->weapon : nullptr;
        const int id = c->addStatModification("elvenArrows", "armorPiercingStat", false, -1, 5.0f, 0.0f);
        EXPECT_EQ(id != -1, row.accepted) << row.name;
        EXPECT_EQ(c->elvenArrowCount, row.accepted ? 1 : 0) << row.name;
        EXPECT_EQ(c->hasStatModificationFrom("elvenArrows"), row.accepted) << row.name;
        c->destroy();
    }
}

TEST_F(SVModelBuffsTest, ElvenArrowsLeaveTheWeaponThatTookThemAfterAWeaponChange) {
    auto* c = spawnReacting(1, 0.0f, test::StandIn::Bow);
    auto* second = new SVWeapon;
    second->projectileRef = 1;
    c->addWeapon(second, true);
    for (SVWeapon* w : {c->weapon, second}) w->setStat("coolDownDuration", 2.0f);
    auto* ability = new SVAbility(130, 1);
    c->activeSkillsById[130] = ability;
    const float factor = 1.0f - ability->getStat("param1");
    ASSERT_GT(ability->getStat("param1"), 0.0f);

    c->currentWeapon = c->weapon;
    c->addStatModification("elvenArrows", "armorPiercingStat", false, -1, 5.0f, 0.0f);
    EXPECT_FLOAT_EQ(c->weapon->getStat("coolDownDuration"), 2.0f * factor);
    c->currentWeapon = second;  // the weapon changes under the buff
    c->addStatModification("elvenArrows", "armorPiercingStat", false, -1, 5.0f, 0.0f);
    EXPECT_EQ(c->elvenArrowCount, 2);
    EXPECT_FLOAT_EQ(second->getStat("coolDownDuration"), 2.0f);
    c->removeStatModificationsFrom("elvenArrows");
    EXPECT_EQ(c->elvenArrowCount, 0);
    EXPECT_FLOAT_EQ(c->weapon->getStat("coolDownDuration"), 2.0f);
    EXPECT_FALSE(c->weapon->hasStatModificationFrom("elvenArrows"));
    EXPECT_FLOAT_EQ(second->getStat("coolDownDuration"), 2.0f);

    // A weapon gone meanwhile: the last removal finds nothing to take.
    c->currentWeapon = second;
    c->addStatModification("elvenArrows", "armorPiercingStat", false, -1, 5.0f, 0.0f);
    EXPECT_TRUE(second->hasStatModificationFrom("elvenArrows"));
    c->currentWeapon = c->weapon;
    c->removeWeapon(second);
    second->destroy();
    c->removeStatModificationsFrom("elvenArrows");
    EXPECT_EQ(c->elvenArrowWeapon.get(), nullptr);
    c->activeSkillsById.erase(130);
    ability->destroy();
}

TEST_F(SVModelBuffsTest, TimeShiftHoldsAFifthUntilTheLastEnds) {
    auto* c = spawnReacting(1, 0.0f);
    const float kept = GameBehaviorRegistry::globalTimeScale();
    GameBehaviorRegistry::setGlobalTimeScale(0.5f);
    c->setTimeScale(0.5f);
    const int first = c->addStatModification("timeShift", "speedStat", true, -1, 0.5f, 0.0f);
    c->addStatModification("timeShift", "rotationStat", true, -1, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(c->timeScale, 0.2f);
    c->removeStatModification(first);
    EXPECT_FLOAT_EQ(c->timeScale, 0.2f);
    c->removeStatModificationsFrom("timeShift");
    EXPECT_FLOAT_EQ(c->timeScale, 0.5f);  // the battle's scale, not 1
    GameBehaviorRegistry::setGlobalTimeScale(kept);
}

TEST_F(SVModelBuffsTest, ACaptainLeadsUnlessItGuards) {
    struct Row {
        const char* name;
        bool guards;
        int captains;
    };
    for (const Row& row : {Row{"no guard AI", false, 1}, Row{"a guard AI (type 0)", true, 0}}) {
        auto* c = spawnReacting(1, 0.0f);
        if (row.guards) c->addAI(0, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        const int first = c->addStatModification("skCaptain", "damageStat", true, -1, 1.2f, 0.0f);
        c->addStatModification("skCaptain", "armorStat", false, -1, 5.0f, 0.0f);
        EXPECT_EQ(captainAIs(c), row.captains) << row.name << ": one for any number of buffs";
        c->removeStatModification(first);
        EXPECT_EQ(captainAIs(c), row.captains) << row.name;
        c->removeStatModificationsFrom("skCaptain");
        EXPECT_EQ(captainAIs(c), 0) << row.name;
        EXPECT_EQ(c->hasAI(0), row.guards) << row.name;
        c->destroy();
    }
}

TEST_F(SVModelBuffsTest, BuffAurasGoOnTheirHolderAndLeaveAtTheLast) {
    // The game's effects make the combatant's aura and ring.
    struct GameEffectsInstalled {
        GameEffectsInstalled() { installGameEffects(); }
        ~GameEffectsInstalled() { uninstallGameEffects(); }
    } installed;
    struct Row {
        const char* name;
        int32_t gunpowder, artillery;
        bool own, ring;
    };
    for (const Row& row : {Row{"priest", 0, 0, true, false}, Row{"elfHealer", 0, 0, true, false},
                           Row{"skCaptain", 0, 0, false, true}, Row{"orcChief2", 0, 0, false, true},
                           Row{"forgeMaster", 0, 0, false, false}, Row{"forgeMaster", 1, 0, true, false},
                           Row{"goblinEngineer", 1, 0, false, false}, Row{"goblinEngineer", 0, 1, true, false},
                           Row{"runeAnvil", 0, 0, true, false}, Row{"somethingElse", 0, 0, false, false}}) {
        auto* c = spawnReacting(1, 0.0f);
        c->hasGunPowderWeapon = row.gunpowder;
        c->isArtillery = row.artillery;
        auto* own = dynamic_cast<AuraEffect*>(c->getAuraEffect());
        AuraEffect* ring = c->getGlowAura();
        ASSERT_TRUE(own && ring) << row.name;
        const std::string layer = std::string(row.name) + "1";
        const int first = c->addStatModification(row.name, "armorStat", false, -1, 5.0f, 0.0f);
        c->addStatModification(row.name, "defenseStat", false, -1, 5.0f, 0.0f);
        EXPECT_EQ(own->hasAura(layer), row.own) << row.name;
        EXPECT_EQ(ring->hasAura(layer), row.ring) << row.name;
        c->removeStatModification(first);
        EXPECT_EQ(own->hasAura(layer), row.own) << row.name << ": one left";
        EXPECT_EQ(ring->hasAura(layer), row.ring) << row.name << ": one left";
        c->removeStatModificationsFrom(row.name);
        EXPECT_FALSE(own->hasAura(layer)) << row.name;
        EXPECT_FALSE(ring->hasAura(layer)) << row.name;
        c->destroy();
    }
}

TEST_F(SVModelBuffsTest, UsingAnAbilityNotHeldDoesNothing) {
    auto* c = spawnReacting(1, 0.0f);
    EXPECT_FALSE(c->useAbility(130, 0.0f));
    EXPECT_TRUE(c->abilityTable.empty());
    // One held whose ability is gone: nothing either.
    auto* gone = new SVAbility(130, 1);
    c->abilityTable[130] = gone;
    gone->destroy();
    EXPECT_FALSE(c->useAbility(130, 0.0f));
    EXPECT_EQ(c->abilityTable.size(), 1u);
}

TEST_F(SVModelBuffsTest, LandingAfterAThrowTakesTheThrowersHit) {
    auto* thrower = spawnReacting(1, 0.0f);
    auto* thrown = spawnReacting(2, 50.0f);
    auto* ability = new SVAbility(123, 1);
    ability->wielder = thrower;
    test::RecordingParticles dust;
    thrown->radius = 20.0f;

    thrown->onLanded();  // not thrown: only dust
    EXPECT_TRUE(thrown->lines.empty());
    EXPECT_FALSE(dust.bursts.empty());

    thrown->setKnockUpSource(ability);
    EXPECT_EQ(thrown->knockUpSource(), ability);
    thrown->onLanded();
    EXPECT_EQ(thrown->lines, (Lines{"hit", "fallen", "getUp"}));
    ASSERT_EQ(thrown->hits.size(), 1u);
    EXPECT_EQ(thrown->hits[0].weapon, ability);
    EXPECT_EQ(thrown->hits[0].attacker, thrower);
    EXPECT_EQ(thrown->knockUpSource(), nullptr);
    thrown->lines.clear();
    thrown->onLanded();  // landing again: the throw was used up
    EXPECT_TRUE(thrown->lines.empty());

    // A thrower's ability deleted in flight reads as none.
    thrown->setKnockUpSource(ability);
    ability->destroy();
    thrown->onLanded();
    EXPECT_TRUE(thrown->lines.empty());
}

}  // namespace
}  // namespace keld
