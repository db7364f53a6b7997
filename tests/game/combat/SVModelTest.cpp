// The combatant as built: its stats with their defaults and limits (the same
// block as a content record's), its ids and draws, pause and resume with a
// looping sound, and what its destruction settles with the team, the skills,
// the unit AIs, the worn items and the world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/scene/Light.h"
#include "framework/teams/GameTeam.h"
#include "game/combat/SVModel.h"
#include "game/combat/UnitAI.h"
#include "game/data/SVData.h"
#include "game/equipment/Equipment.h"
#include "game/skills/SkillData.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::StandIn;
using test::StandInCombatant;

// A looping sound that counts what the combatant asks of it.
class CountingSound : public Sound {
public:
    void play() override { ++plays; }
    void pause() override { ++pauses; }
    int plays = 0;
    int pauses = 0;
};

class SVModelTest : public ::testing::Test {
protected:
    CombatHarness h{7};
};

TEST_F(SVModelTest, ANewCombatantHasTheBlockAndItsOwnDefaults) {
    auto* c = new StandInCombatant();
    EXPECT_EQ(c->getClassName(), "SVModel");
    EXPECT_EQ(c->movement ? c->movement->getClassName() : "", "SVMovement");
    struct Row {
        const char* name;
        float value;
    };
    const Row rows[] = {{"hpStat", 10.0f},           {"speedStat", 2.0f},        {"blockAngleStat", 140.0f},
                        {"passiveBlockAngleStat", 90.0f}, {"mobilityStat", 1.0f}, {"squadMembers", 1.0f},
                        {"stamina", 0.0f},           {"canRecoverStamina", 1.0f}, {"moveAnimSpeedMultiplier", 1.0f},
                        {"runAnimSpeedMultiplier", 1.0f}, {"chanceToMiss", 0.0f}, {"baseDamageReductionPercent", 0.0f}};
    for (const Row& row : rows) EXPECT_EQ(c->getFloatProperty(row.name), row.value) << row.name;
    EXPECT_EQ(c->getIntProperty("behindWall"), 0);
    EXPECT_EQ(c->targetingMode, -1);
    EXPECT_TRUE(c->ais.empty());
    EXPECT_EQ(c->radius, 20.0f);
    EXPECT_EQ(c->bleedSize, 36.0f);
    EXPECT_EQ(c->bleedAmount, 2.0f);
    EXPECT_EQ(c->bleedParticleCount, 12.0f);
    EXPECT_EQ(c->minDamageTaken, 1.0f);
    EXPECT_EQ(c->ownsSkills, 1);
    EXPECT_EQ(c->runAnimationName, "run");
    EXPECT_EQ(c->healthBarRange, 400.0f);
    EXPECT_EQ(c->attackShoutChance, 1.0f);
    EXPECT_EQ(c->heavyAttackShoutChance, 1.0f);
    EXPECT_EQ(c->healthBarSize, 20.0f);
    EXPECT_EQ(c->creatureClass, 207);
    EXPECT_EQ(c->castsShadows, 1);
    EXPECT_EQ(c->receivesShadows, 1);
    // The stats are the floats the combat code reads.
    c->setFloatProperty("armorStat", 30.0f);
    EXPECT_EQ(c->armorStat, 30.0f);
    c->setFloatProperty("stamina", 12.0f);
    EXPECT_EQ(c->stamina(), 12.0f);
    c->setFloatProperty("baseDamageReductionPercent", 0.5f);
    EXPECT_EQ(c->damageReductionPercent, 0.5f);
    c->destroy();
}

TEST_F(SVModelTest, TheBlockHasTheRecordsKeysDefaultsAndLimits) {
    auto* c = new StandInCombatant();
    SVData record(1001);
    int count = 0;
    for (const auto& [key, entry] : record.characterStatTable) {
        ++count;
        ASSERT_TRUE(c->statStorage.count(key)) << key;
        EXPECT_EQ(c->statStorage.at(key), c->characterStatTable.at(key).value) << key;
        EXPECT_EQ(c->statMin.at(key), record.statMin.at(key)) << key;
        EXPECT_EQ(c->statMax.at(key), record.statMax.at(key)) << key;
        EXPECT_EQ(c->getFloatProperty(key), record.getFloatProperty(key)) << key;
    }
    EXPECT_EQ(count, ISVCharacterStats::kStatCount);
    EXPECT_EQ(c->characterStatTable.size(), record.characterStatTable.size());
    c->destroy();
}

TEST_F(SVModelTest, StatsStayWithinTheirLimits) {
    struct Row {
        const char* name;
        bool modification;  // else a property write
        float value;
        float expected;
    };
    const Row rows[] = {
        {"armorStat", true, 200.0f, 95.0f},         {"speedStat", false, 150.0f, 99.0f},
        {"runSpeedStat", false, 150.0f, 99.0f},     {"mobilityStat", false, 3.0f, 1.5f},
        {"mobilityStat", false, 0.0f, 0.1f},        {"rotationStat", false, 0.0f, 1.0f},
        {"rotationStat", false, 500.0f, 180.0f},    {"weightStat", false, -500000.0f, -500000.0f},
        {"chanceToMiss", false, 2.0f, 0.9f},        {"baseDamageReductionPercent", false, 1.0f, 0.9f},
        {"canRecoverStamina", false, -3.0f, -3.0f}, {"stamina", false, -5.0f, 0.0f},
    };
    for (const Row& row : rows) {
        auto* c = new StandInCombatant();
        if (row.modification) {
            c->addStatModification("test", row.name, false, -1, row.value, 0.0f);
        } else {
            c->setFloatProperty(row.name, row.value);
        }
        EXPECT_EQ(c->getFloatProperty(row.name), row.expected) << row.name << " " << row.value;
        c->destroy();
    }
}

TEST_F(SVModelTest, TwoBuiltInOneFrameGetTheirOwnIdsAndOneLocalDrawEach) {
    StandInCombatant* a = nullptr;
    StandInCombatant* b = nullptr;
    const int32_t sync = CombatHarness::syncDraws([&] {
        EXPECT_EQ(CombatHarness::localDraws([&] { a = new StandInCombatant(); }), 1);
        EXPECT_EQ(CombatHarness::localDraws([&] { b = new StandInCombatant(StandIn::Bow); }), 1);
    });
    EXPECT_EQ(sync, 0);
    EXPECT_NE(a->unitId, b->unitId);
    EXPECT_EQ(a->unitId, 1000 + a->unitNumber);
    EXPECT_EQ(b->unitId, 1000 + b->unitNumber);
    EXPECT_GE(a->phaseOffset, 0);
    EXPECT_LE(a->phaseOffset, 30);
    a->destroy();
    b->destroy();
}

TEST_F(SVModelTest, PauseAndResumeTakeTheLoopingSoundAlong) {
    for (const bool withSound : {true, false}) {
        auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
        CountingSound sound;
        if (withSound) c->loopingSound.reset(&sound);
        c->pause();
        EXPECT_EQ(c->paused, 1) << withSound;
        EXPECT_EQ(sound.pauses, withSound ? 1 : 0);
        EXPECT_EQ(sound.plays, 0);
        c->resume();
        EXPECT_EQ(c->paused, 0) << withSound;
        EXPECT_EQ(sound.plays, withSound ? 1 : 0);
        c->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(SVModelTest, AHerosWornItemsStayRecordedOnItsUnit) {
    auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    c->ownsSkills = 0;
    c->ownsItems = false;
    const int32_t id = c->unitId;
    std::vector<Equipment*> items;
    for (const char* slot : {"armor", "helmet", "boots"}) {
        auto* item = new Equipment;
        item->slotName = slot;
        items.push_back(item);
        c->equip(item);
    }
    items[0]->equippedOnUnitId = id;
    items[1]->equippedOnUnitId = id;
    items[2]->equippedOnUnitId = id + 1;  // last worn by another unit
    EXPECT_EQ(c->getEquippedItem("armor"), items[0]);
    EXPECT_EQ(c->getEquippedItem("boots"), nullptr);
    c->destroy();
    deleteDeferredObjects();
    EXPECT_EQ(items[0]->equippedOnUnitId, id);
    EXPECT_EQ(items[1]->equippedOnUnitId, id);
    EXPECT_EQ(items[2]->equippedOnUnitId, id + 1);
    for (Equipment* item : items) item->destroy();
}

TEST_F(SVModelTest, SkillsAndUnitAIsGoWithTheCombatantUnlessTheyAreAHeros) {
    for (const uint8_t owns : {uint8_t(1), uint8_t(0)}) {
        auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
        c->ownsSkills = owns;
        auto* skill = new SkillData(600, 0, 0);
        skill->owner = c;
        c->skills[600] = skill;
        auto* ai = new UnitAI(14, 1, 2, 3, 4, 5);
        Reference aiAlive(ai);
        Reference skillAlive(skill);
        c->ais.push_back(ai);
        c->destroy();
        deleteDeferredObjects();
        EXPECT_EQ(aiAlive.get(), nullptr) << int(owns);
        EXPECT_EQ(skillAlive.get() != nullptr, owns == 0) << int(owns);
        if (owns == 0) {
            EXPECT_EQ(skill->owner.get(), nullptr);
            skill->destroy();
        }
    }
}

TEST_F(SVModelTest, DestructionSettlesTheWallCountTheTeamsIncomeAndTheLight) {
    struct Row {
        const char* name;
        bool inBattle;
        int32_t behindWall;
        int32_t intruders;  // team 2's count after
        float income;       // team 1's "gold" income after
    };
    const Row rows[] = {
        {"behind team 2's wall in a battle", true, 2, 4, 3.0f},
        {"behind team 2's wall outside a battle", false, 2, 5, 10.0f},
        {"behind its own wall", true, 1, 5, 3.0f},
        {"behind no wall", true, 0, 5, 3.0f},
    };
    for (const Row& row : rows) {
        GameTeam own(1, false), other(2, false);
        other.enemiesBehindWall = 5;
        own.income["gold"] = 10.0f;
        h.state.teams = {{1, &own}, {2, &other}};
        h.state.inBattle = row.inBattle;
        auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
        c->behindWall = row.behindWall;
        c->currencyIncome["gold"] = 7.0f;
        c->currencyIncomeRegistered = 1;
        auto* light = new Light();
        Reference lightAlive(light);
        h.world().addLight(light);
        c->ownLight.reset(light);
        c->destroy();
        deleteDeferredObjects();
        EXPECT_EQ(other.enemiesBehindWall, row.intruders) << row.name;
        EXPECT_EQ(own.enemiesBehindWall, 0) << row.name;
        EXPECT_EQ(own.income["gold"], row.income) << row.name;
        EXPECT_EQ(lightAlive.get(), nullptr) << row.name;
        h.state.teams.clear();
    }
}

}  // namespace
}  // namespace keld
